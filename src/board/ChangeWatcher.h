#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <optional>

// Notices that another workstation has changed the database, by looking at the file's change
// counter on a short timer. A look costs a shared lock and one page read, so it can run several
// times a second; it never waits for another process's lock.
//
// changed() is emitted at every tick while the counter differs from the one the board last
// loaded, so a reload that has to wait (a cell is being edited) simply happens at a later tick.
class ChangeWatcher : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultIntervalMs = 300;
    using Probe = std::function<std::optional<qint64>()>;

    explicit ChangeWatcher(Probe probe, QObject* parent = nullptr);

    void setInterval(int ms) { m_timer->setInterval(ms); }
    int interval() const { return m_timer->interval(); }
    void start() { m_timer->start(); }
    void stop() { m_timer->stop(); }
    bool isActive() const { return m_timer->isActive(); }

    // The counter now; nullopt when it cannot be read at the moment.
    std::optional<qint64> look() const { return m_probe(); }
    // The counter the board shows (taken with look() before the rows were read). A counter that
    // could not be read never replaces one seen before: the board may be behind any counter then,
    // so the next look that reads one reports a change.
    void setSeen(std::optional<qint64> version);
    std::optional<qint64> seen() const { return m_seen; }

    // One look; emits changed() and returns true when the board is behind the file.
    bool poll();

signals:
    void changed();

private:
    Probe m_probe;
    QTimer* m_timer;
    std::optional<qint64> m_seen;
    bool m_unsure = false;
};
