/*
 * Runs the data module's connect in timed tries, each with the store's lock wait cut to the try
 * limit; a try that finds the file locked restarts the single-shot timer, whose timeout calls
 * tryOnce again.
 */
#include "data/StartConnection.h"

#include "data/fDM.h"

StartConnection::StartConnection(TDM& Dm, QObject* Parent) : QObject(Parent), m_dm(Dm) {
    m_timer.setSingleShot(true);
    m_timer.setInterval(DefaultPauseMs);
    connect(&m_timer, &QTimer::timeout, this, &StartConnection::tryOnce);
}

void StartConnection::setTimes(int TotalMs, int TryMs, int PauseMs) {
    m_totalMs = TotalMs;
    m_tryMs = TryMs;
    m_timer.setInterval(PauseMs);
}

void StartConnection::start() {
    m_timer.stop();
    m_startedMs = TStore::ClockMs();
    tryOnce();
}

void StartConnection::tryOnce() {
    bool connected = false;
    {
        const TStore::WaitLimit wait(m_dm.Store(), m_tryMs);
        connected = m_dm.ConnectToDB();
    }
    const bool locked = !connected && m_dm.Problem == DatabaseProblem::Locked;
    // A retry is made only if it would start before TotalMs: with 30000 and a 1000 ms pause, a try
    // ending at 29100 ms gives up.
    if (locked && TStore::ClockMs() - m_startedMs + m_timer.interval() < m_totalMs) {
        emit waiting();
        m_timer.start();
        return;
    }
    emit finished(connected);
}
