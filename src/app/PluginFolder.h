#pragma once
// Where the station's run-time libraries are: TESSANO_PLUGIN_DIR when set, else the
// plugin folder beside the program (build tree: <build>/bin and <build>/plugins;
// installed: <prefix>/bin and <prefix>/lib/tessano/plugins).
#include <QString>

QString pluginFolder(const QString& applicationDir);
