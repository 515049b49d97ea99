/*
 * Prints the user and machine data folders that TConfig::Initialize settles on, one per line.
 */
#include <QGuiApplication>
#include <QTextStream>

#include "settings/Config.h"

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    TConfig config;
    config.Initialize();
    QTextStream(stdout) << config.UserDataPath << '\n' << config.MachineDataPath << '\n';
    return 0;
}
