#pragma once
// The process's resident memory, and a sampler of its peak during a run.

#include <QFile>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <thread>

inline std::size_t benchResidentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? std::size_t(fields[1].toULongLong()) * std::size_t(sysconf(_SC_PAGESIZE)) : 0;
}

// Samples the resident memory every 5 ms from its creation until stop().
class BenchResidentPeak {
public:
    BenchResidentPeak()
        : m_start(benchResidentBytes())
        , m_peak(m_start)
    {
        m_sampler = std::thread([this] {
            while (!m_stop.load()) {
                m_peak = std::max(m_peak.load(), benchResidentBytes());
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    ~BenchResidentPeak() { stop(); }
    BenchResidentPeak(const BenchResidentPeak&) = delete;
    BenchResidentPeak& operator=(const BenchResidentPeak&) = delete;

    // The peak so far, in bytes (sampling goes on).
    double peak()
    {
        m_peak = std::max(m_peak.load(), benchResidentBytes());
        return double(m_peak.load());
    }
    // The peak in bytes above the resident memory at the start; stops sampling.
    double peakAbove()
    {
        stop();
        return peak() - double(m_start);
    }
    void stop()
    {
        m_stop = true;
        if (m_sampler.joinable())
            m_sampler.join();
    }

private:
    std::size_t m_start;
    std::atomic<std::size_t> m_peak;
    std::atomic<bool> m_stop = false;
    std::thread m_sampler;
};
