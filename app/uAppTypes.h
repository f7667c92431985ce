#pragma once
// Records of the workbench's own windows.
#include "core/uTypes.h"

// The workbench's settings (sections "Rendal" and "TessaroITSM" of the global settings file).
struct tyConfig
{
    tyTessaroItsmInstances Instances;
    int ActiveInstance = 0;
    bool CreateScreenshots = false;
    QString DocsPath;
    QString ScreenshotsPath;
    QString QueriesPath;
    bool MetricsOnTheLeft = false;
};
