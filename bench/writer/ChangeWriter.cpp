// A second workstation for BM_ChangeSeenElsewhere: for every line it reads ("<id> <text>"), it writes
// the text as that employee's comment through the program's own store, then answers "ok".
#include <QCoreApplication>
#include <QFileInfo>
#include <iostream>
#include <string>

#include "data/Query.h"
#include "data/fDM.h"
#include "settings/Config.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::cerr << "usage: presenzo_bench_writer DATABASE\n";
        return 2;
    }
    TConfig config;
    config.UseDataPath(QFileInfo(QString::fromLocal8Bit(argv[1])).absolutePath());
    TDM dm(config);
    if (!dm.Connect()) {
        std::cerr << "cannot open " << argv[1] << "\n";
        return 1;
    }
    TQuery update(dm.Store());
    for (std::string line; std::getline(std::cin, line);) {
        const QString text = QString::fromStdString(line);
        const qint64 id = text.section(' ', 0, 0).toLongLong();
        dm.Store().RunWrite([&] {
            update.SetSQL(QStringLiteral("UPDATE employees SET comment=:Comment WHERE id=:Id"));
            update.SetParam(QStringLiteral("Comment"), text.section(' ', 1));
            update.SetParam(QStringLiteral("Id"), id);
            update.ExecSQL();
        });
        std::cout << "ok" << std::endl;
    }
    return 0;
}
