#pragma once

#include <QByteArray>
#include <ctime>

// Makes the process's local time zone the named one (an IANA name such as "Europe/Berlin", read
// from the system's tzdata) for the life of the object, so that local times mean the same on any
// machine.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) : m_hadZone(qEnvironmentVariableIsSet("TZ")), m_previous(qgetenv("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedTimeZone() {
        if (m_hadZone)
            qputenv("TZ", m_previous);
        else
            qunsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    bool m_hadZone;
    QByteArray m_previous;
};
