#pragma once

#include <QObject>
#include <QTimer>

class TDM;

// Connects at start without holding the window for long: each try waits for other workstations'
// locks only briefly, and while the file stays locked it tries again between events until a
// bounded time has passed. The window is shown before the first try.
class StartConnection : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultTotalMs = 30000;
    static constexpr int DefaultTryMs = 1000;
    static constexpr int DefaultPauseMs = 1000;

    explicit StartConnection(TDM& Dm, QObject* Parent = nullptr);

    void setTimes(int TotalMs, int TryMs, int PauseMs);
    // The first try, at once.
    void start();
    bool isWaiting() const { return m_timer.isActive(); }

signals:
    // The file is locked; the next try comes after a pause.
    void waiting();
    // Connected (true), or gave up: the data module's ErrorMsg, ErrorDetail and Problem say why.
    void finished(bool Connected);

private:
    void tryOnce();

    TDM& m_dm;
    QTimer m_timer;
    qint64 m_startedMs = 0;
    int m_totalMs = DefaultTotalMs;
    int m_tryMs = DefaultTryMs;
};
