#pragma once

#include <QString>

namespace run {

// Whether a run is to stop, and why: asked by the person, by the system, or by a failure after
// which the run cannot go on (its reason). Made fresh when a start begins and shared by the run
// and its watch alone, so that a stop asked at any instant of the start, before the run's engine
// exists or while the last run's downloads are still awaited, is the one the run honours.
class RunStop final
{
public:
    void request() { m_requested = true; }
    void request(const QString& reason)
    {
        m_reason = reason;
        m_requested = true;
    }
    bool requested() const { return m_requested; }
    // Empty for the person's or the system's stop.
    const QString& reason() const { return m_reason; }

private:
    bool m_requested = false;
    QString m_reason;
};

} // namespace run
