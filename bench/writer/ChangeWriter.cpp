// A second workstation for BM_ChangeSeenElsewhere: for every line it reads ("<id> <text>"), it writes
// the text as that employee's comment through the program's own store, then answers "ok".
// With "--without-pause ID" (BM_BackupWhileOthersWrite) it writes that employee's comment again and
// again until it is ended.
#include <QCoreApplication>
#include <QFileInfo>
#include <iostream>
#include <string>

#include "data/Query.h"
#include "data/fDM.h"
#include "settings/Config.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bool withoutPause = argc == 4 && std::string(argv[2]) == "--without-pause";
    if (argc != 2 && !withoutPause) {
        std::cerr << "usage: presenzo_bench_writer DATABASE [--without-pause ID]\n";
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
    if (withoutPause) {
        const qint64 id = QByteArray(argv[3]).toLongLong();
        std::cout << "ready" << std::endl;
        for (qint64 n = 0;; ++n) {
            try {
                dm.Store().RunWrite([&] {
                    update.SetSQL(QStringLiteral("UPDATE employees SET comment=:Comment WHERE id=:Id"));
                    update.SetParam(QStringLiteral("Comment"), QString::number(n));
                    update.SetParam(QStringLiteral("Id"), id);
                    update.ExecSQL();
                });
            } catch (const std::exception&) {
                // busy too long: the next round tries again
            }
        }
    }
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
