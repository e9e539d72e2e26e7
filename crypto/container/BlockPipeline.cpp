#include "crypto/container/BlockPipeline.h"

#include "crypto/container/FileContainer.h"

#include <sched.h>
#include <system_error>
#include <utility>

namespace dorvane {

namespace {

// Two slots per worker: one being coded, one waiting, so a worker never
// idles while the caller writes or reads.
constexpr std::size_t kSlotsPerWorker = 2;

} // namespace

TBlockPipeline::TBlockPipeline(unsigned threads, Work work)
    : m_threads(threads < 1 ? 1 : threads), m_work(std::move(work)),
      m_slots(m_threads == 1 ? 1 : m_threads * kSlotsPerWorker)
{
}

TBlockPipeline::~TBlockPipeline()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
        m_queue.clear();
    }
    m_jobArrived.notify_all();
    for (std::thread& worker : m_workers)
        worker.join();
}

void TBlockPipeline::RunJob(TBlockJob& job, TPpmModel& model)
{
    try {
        m_work(job, model);
    } catch (...) {
        job.ok = false;
        job.error = std::current_exception();
    }
}

void TBlockPipeline::Submit(bool last)
{
    TBlockJob& job = FreeSlot();
    job.ok = false;
    job.error = nullptr;
    job.view = nullptr;
    job.viewSize = 0;
    ++m_submitted;
    // Coding on the caller's thread saves starting a worker for a lone block
    // and is the whole of the single-threaded mode.
    if (m_threads == 1 || (last && InFlight() == 1)) {
        RunJob(job, m_callerModel);
        const std::lock_guard lock(m_mutex);
        job.done = true;
        return;
    }
    {
        const std::lock_guard lock(m_mutex);
        job.done = false;
        m_queue.push_back(&job);
        StartWorkerIfNeeded();
        if (!m_workers.empty()) {
            m_jobArrived.notify_one();
            return;
        }
        m_queue.pop_back(); // no thread could be started: code it here
    }
    RunJob(job, m_callerModel);
    const std::lock_guard lock(m_mutex);
    job.done = true;
}

void TBlockPipeline::SubmitDone()
{
    TBlockJob& job = FreeSlot();
    job.ok = false;
    ++m_submitted;
    const std::lock_guard lock(m_mutex);
    job.done = true;
}

TBlockJob& TBlockPipeline::WaitOldest()
{
    TBlockJob& job = m_slots[m_taken % m_slots.size()];
    std::unique_lock lock(m_mutex);
    m_jobDone.wait(lock, [&] { return job.done; });
    return job;
}

void TBlockPipeline::ReleaseOldest()
{
    TBlockJob& job = m_slots[m_taken % m_slots.size()];
    {
        const std::lock_guard lock(m_mutex);
        job.done = false;
    }
    ++m_taken;
}

// Called with m_mutex held. A new worker only when every started one is busy.
// A thread the system refuses leaves the pool smaller; that is all.
void TBlockPipeline::StartWorkerIfNeeded()
{
    if (m_workers.size() >= m_threads || m_idle >= m_queue.size())
        return;
    try {
        m_workers.emplace_back([this] { WorkerLoop(); });
    } catch (const std::system_error&) {
    }
}

void TBlockPipeline::WorkerLoop()
{
    TPpmModel model; // this thread's own: models are not shared between threads
    std::unique_lock lock(m_mutex);
    while (true) {
        ++m_idle;
        m_jobArrived.wait(lock, [&] { return m_stop || !m_queue.empty(); });
        --m_idle;
        if (m_stop)
            return;
        TBlockJob* job = m_queue.front();
        m_queue.pop_front();
        lock.unlock();
        RunJob(*job, model);
        lock.lock();
        job->done = true;
        m_jobDone.notify_one();
    }
}

unsigned ContainerThreadCount(unsigned requested)
{
    if (requested > 0)
        return requested;
    // The processors this process may use (a container or taskset may allow
    // fewer than the machine has).
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
    const unsigned machine = std::thread::hardware_concurrency();
    return machine > 0 ? machine : 1;
}

} // namespace dorvane
