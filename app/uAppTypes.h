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

// The user's working folder: key "DocsPath" of section "Rendal" in the settings file pIniFile, else
// Documents/Zendrak/zdkTessaroITSM/. The workbench saves there, the collector opens from there.
QString ConfigDocsPath(const QString &pIniFile);
