// The picture panel's working parameters and its picture-fill snapshot, which the GIF
// settings panel edits.
#include "panels/panels.h"

ImageObjectParams ImgePanelWorkParams;
ImageFillRecord ImgePanelFillSnapshot;
int ImgePanelPictureWidth = 0;
int ImgePanelPictureHeight = 0;
// Working, snapshot and base records of the picture panel.
ObjectRecord ImgePanelRecords[3];
