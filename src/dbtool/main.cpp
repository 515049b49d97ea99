// presenzo-dbtool create PATH | demo PATH
// Makes a new database file from the creation script: empty, or with the demo data that ships
// in Data/. An existing file is never touched.
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

#include "data/DemoData.h"
#include "data/Schema.h"
#include "platform/Services.h"
#include "util/Errors.h"

namespace {
int Usage() {
    std::fprintf(stderr,
                 "usage: presenzo-dbtool create PATH   make an empty database\n"
                 "       presenzo-dbtool demo PATH     make the demo database\n");
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 2) return Usage();
    try {
        if (args[0] == "create")
            CreateDatabaseFile(args[1]);
        else if (args[0] == "demo")
            CreateDemoDatabase(args[1], platform::Now());
        else
            return Usage();
    } catch (const AppError& error) {
        std::fprintf(stderr, "presenzo-dbtool: %s\n", qPrintable(error.message()));
        return 1;
    }
    return 0;
}
