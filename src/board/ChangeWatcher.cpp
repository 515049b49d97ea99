/*
 * Watches for changes by calling the supplied probe on each QTimer tick and comparing its counter
 * with the one recorded through setSeen. It emits changed() when they differ. After setSeen is
 * given no counter, it emits at every readable tick.
 */
#include "board/ChangeWatcher.h"

ChangeWatcher::ChangeWatcher(Probe probe, QObject* parent)
    : QObject(parent), m_probe(std::move(probe)), m_timer(new QTimer(this)) {
    m_timer->setObjectName("tmrWatchChanges");
    m_timer->setInterval(DefaultIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &ChangeWatcher::poll);
}

// A missing counter sets m_unsure but keeps the old m_seen. m_unsure stays set until setSeen
// receives a real counter.
void ChangeWatcher::setSeen(std::optional<qint64> version) {
    m_unsure = !version;
    if (version) m_seen = version;
}

bool ChangeWatcher::poll() {
    const std::optional<qint64> version = m_probe();
    // An unreadable counter reports nothing, and the next tick tries again.
    if (!version) return false;
    if (m_unsure) {
        emit changed();
        return true;
    }
    if (!m_seen) {
        // Nothing loaded yet to compare with: this look is the starting point.
        m_seen = version;
        return false;
    }
    // For example, with seen 41 and a probe of 42, changed() is emitted at every tick until
    // setSeen(42) is called.
    if (*version == *m_seen) return false;
    emit changed();
    return true;
}
