#include "core/record_hooks.h"

namespace {
DocumentModelHooks g_hooks = {};
}

void SetDocumentModelHooks(const DocumentModelHooks *hooks) {
    g_hooks = hooks ? *hooks : DocumentModelHooks{};
}

const DocumentModelHooks &GetDocumentModelHooks() {
    return g_hooks;
}
