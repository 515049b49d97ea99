/*
 * Decides whether a database file may be replaced and, when it may, moves it aside and makes a new
 * one. ProbeDatabaseFile sorts the file at a path into a DatabaseProblem without changing
 * anything: no path, then a missing folder or file, a folder, a wrong header, and finally a real
 * open and a read of the table list. MayCreateDatabase turns that answer into a yes or no.
 * CreateNewDatabase acts on it: it refuses with a text from refusal, or it moves the file and its
 * journals to a free backup name and runs the maker. If the maker fails while nothing stands at
 * the path, it puts the old file back.
 */
#include "data/DatabaseFile.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "data/Schema.h"
#include "platform/FileUseMark.h"
#include "util/Errors.h"

namespace {
QString tr(const char* text) { return QCoreApplication::translate("DatabaseFile", text); }

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

// A read of the table list: the cheapest statement that proves the file is a database and needs
// the file's shared lock, so a lock held elsewhere shows.
DatabaseProblem probeOpenFile(sqlite3* db, QString* detail) {
    sqlite3_stmt* statement = nullptr;
    // When the prepare fails, rc is already an error and the loop is skipped, so the message and
    // code below come from the failed prepare.
    int rc = sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type='table'", -1, &statement, nullptr);
    bool hasUsers = false;
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW) {
            const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            // Table names are compared ignoring case, as the store treats identifiers; a users
            // table in any spelling counts.
            if (name && QString::fromUtf8(name).compare(QLatin1String("users"), Qt::CaseInsensitive) == 0)
                hasUsers = true;
        }
    }
    if (rc != SQLITE_DONE && detail) *detail = QString::fromUtf8(sqlite3_errmsg(db));
    // Only a loop that ran to SQLITE_DONE is success; any other end keeps the store's message and
    // its extended code for ProblemOfStoreCode.
    const int code = rc == SQLITE_DONE ? SQLITE_OK : sqlite3_extended_errcode(db);
    // A failed prepare leaves statement null, and finalizing a null statement does nothing.
    sqlite3_finalize(statement);
    if (code != SQLITE_OK) return ProblemOfStoreCode(code);
    return hasUsers ? DatabaseProblem::None : DatabaseProblem::NoTables;
}

// Gives the text for each problem MayCreateDatabase refuses; Unreadable and JournalMode fall to
// the last branch, with the store's or the probe's detail in brackets.
QString refusal(DatabaseProblem problem, const QString& path, const QString& detail) {
    switch (problem) {
        case DatabaseProblem::None: return tr("%1 is a working database. It was left as it is.").arg(shown(path));
        case DatabaseProblem::Locked:
            return tr("%1 is locked: another workstation or program is using it. Nothing was changed; try again "
                      "when it is free.")
                .arg(shown(path));
        case DatabaseProblem::NoFileNamed: return tr("No database file is named in the settings.");
        default:
            return tr("%1 cannot be read right now (%2). A new database is made only in place of a missing file or "
                      "of a file that is not a database; this one may be sound, so it was left as it is.")
                .arg(shown(path), detail.isEmpty() ? tr("no reason given") : detail);
    }
}

bool anyExists(const QString& path) {
    // exists() follows links and is false for a link whose target is gone, yet that name is still
    // taken; the symlink test catches it.
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) return true;
    for (const QString& suffix : JournalSuffixes())
        if (QFileInfo::exists(path + suffix) || QFileInfo(path + suffix).isSymLink()) return true;
    return false;
}

// Renames without ever replacing an existing file.
void renameAside(const QString& from, const QString& to) {
    if (QFileInfo::exists(to) || !QFile::rename(from, to))
        throw FileError(tr("Could not rename %1 to %2.").arg(shown(from), shown(to)));
}

// The journals go first: a journal left behind would be rolled back into the new file, and one
// separated from its file would no longer repair it.
void moveAside(const QString& path, const QString& backup, bool withFile) {
    // moved lists the journals already renamed, so a failure part-way (for example on the file
    // itself) returns just those before the error goes on; a failed return is ignored.
    QStringList moved;
    try {
        for (const QString& suffix : JournalSuffixes()) {
            if (!QFileInfo::exists(path + suffix)) continue;
            renameAside(path + suffix, backup + suffix);
            moved << suffix;
        }
        if (withFile) renameAside(path, backup);
    } catch (...) {
        for (const QString& suffix : std::as_const(moved)) QFile::rename(backup + suffix, path + suffix);
        throw;
    }
}
}  // namespace

const QStringList& JournalSuffixes() {
    static const QStringList suffixes{QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")};
    return suffixes;
}

bool IsDatabaseStart(const QByteArray& Start) {
    // Sixteen bytes: the text and its closing zero byte. A file that is not empty but shorter than
    // that does not match.
    static const QByteArray magic("SQLite format 3", 16);
    return Start.isEmpty() || Start.startsWith(magic);
}

bool HasDatabaseHeader(const QString& Path, bool* Readable) {
    QFile file(Path);
    const bool opened = file.open(QIODevice::ReadOnly);
    if (Readable) *Readable = opened;
    return opened && IsDatabaseStart(file.read(16));
}

DatabaseProblem ProblemOfStoreCode(int ResultCode) {
    // Only the low byte, the primary code, is looked at: an extended code of 517 (0x205) gives 5,
    // SQLITE_BUSY, and so Locked.
    switch (ResultCode & 0xff) {
        case SQLITE_OK: return DatabaseProblem::None;
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return DatabaseProblem::Locked;
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_FORMAT: return DatabaseProblem::NotADatabase;
        default: return DatabaseProblem::Unreadable;
    }
}

DatabaseProblem ProbeDatabaseFile(const QString& Path, QString* Detail) {
    if (Detail) Detail->clear();
    if (Path.isEmpty()) return DatabaseProblem::NoFileNamed;
    const QFileInfo info(Path);
    // A missing file whose folder exists is Missing; when the folder is gone too it is
    // FolderMissing, and CreateNewDatabase then makes the folder.
    if (!info.exists())
        return QFileInfo(info.absolutePath()).isDir() ? DatabaseProblem::Missing : DatabaseProblem::FolderMissing;
    if (info.isDir()) {
        if (Detail) *Detail = tr("it is a folder");
        return DatabaseProblem::Unreadable;
    }
    bool readable = false;
    // The header is read with plain file access before the store opens anything. A file that opens
    // but starts otherwise is NotADatabase; one that cannot be opened is Unreadable.
    if (!HasDatabaseHeader(Path, &readable)) {
        if (Detail) *Detail = readable ? tr("file is not a database") : tr("unable to open database file");
        return readable ? DatabaseProblem::NotADatabase : DatabaseProblem::Unreadable;
    }
    sqlite3* db = nullptr;
    // The file is opened without the create flag, so the probe never makes a file.
    const int rc = sqlite3_open_v2(QFile::encodeName(Path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    DatabaseProblem problem;
    if (rc != SQLITE_OK) {
        // A failed open can still leave a handle that carries the message; without one, only the
        // generic text for rc is available.
        if (Detail) *Detail = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        problem = ProblemOfStoreCode(db ? sqlite3_extended_errcode(db) : rc);
    } else {
        // A lock held briefly by another process gets a second to clear before the read reports
        // Locked.
        sqlite3_busy_timeout(db, 1000);
        problem = probeOpenFile(db, Detail);
    }
    // This also closes the handle of a failed open; closing a null handle does nothing.
    sqlite3_close(db);
    return problem;
}

bool MayCreateDatabase(DatabaseProblem Problem) {
    switch (Problem) {
        case DatabaseProblem::Missing:
        case DatabaseProblem::FolderMissing:
        case DatabaseProblem::NotADatabase:
        case DatabaseProblem::NoTables: return true;
        default: return false;
    }
}

QString FreeBackupName(const QString& Path) {
    for (int number = 1;; ++number) {
        // Number 1 adds no digit: with x.bak and x.bak2 taken (or their journals present), the
        // result is x.bak3.
        const QString name = Path + QStringLiteral(".bak") + (number == 1 ? QString() : QString::number(number));
        if (!anyExists(name)) return name;
    }
}

QString CreateNewDatabase(const QString& Path, const std::function<void(const QString&)>& Make) {
    QString detail;
    const DatabaseProblem problem = ProbeDatabaseFile(Path, &detail);
    if (!MayCreateDatabase(problem)) throw AppError(refusal(problem, Path, detail));
    const QString folder = QFileInfo(Path).absolutePath();
    if (problem == DatabaseProblem::FolderMissing && !QDir().mkpath(folder))
        throw FileError(tr("Could not make the folder %1.").arg(shown(folder)));

    QString backup;
    if (problem == DatabaseProblem::Missing || problem == DatabaseProblem::FolderMissing) {
        // With no file at Path, stray journal files may still lie there. They go aside so none
        // meets the new file, but backup stays empty, so the result says there was no file.
        if (anyExists(Path)) moveAside(Path, FreeBackupName(Path), false);
    } else {
        // Held for the whole move: a workstation that starts meanwhile finds the file locked
        // instead of opening the file that is about to become the backup.
        const platform::ExclusiveFileUse use(Path);
        if (!use.acquired())
            throw AppError(tr("%1 is open on another workstation or in another program. Close Presenzo there first; "
                              "the file was left as it is.")
                               .arg(shown(Path)));
        // The name is chosen while the exclusive use is held; that use ends with this block,
        // before Make runs.
        backup = FreeBackupName(Path);
        moveAside(Path, backup, true);
    }
    try {
        Make(Path);
    } catch (...) {
        // The old file comes back only when there was one and Make left nothing at Path; otherwise
        // the backup keeps its backup name.
        if (!backup.isEmpty() && !anyExists(Path)) moveAside(backup, Path, true);
        throw;
    }
    return backup;
}
