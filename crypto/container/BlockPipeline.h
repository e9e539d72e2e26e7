#pragma once
// The ordered block pipeline behind the file container. The caller's thread
// reads blocks (or records) into a small ring of job slots and hands them in;
// a pool of worker threads codes them in whatever order they finish; the
// caller takes the results back strictly in the order it handed them in,
// writes them and reports progress. So file I/O, the progress handler and
// every exception stay on the caller's thread, the output is the same as a
// block-by-block loop would write, and memory stays bounded by the ring
// (two slots per worker). Internal to the container library.

#include "crypto/container/Bytes.h"
#include "crypto/ppm/Ppm.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace dorvane {

// One block in flight. input and output keep their memory from one block to
// the next that uses the slot.
struct TBlockJob {
    Bytes input;                        // writer: the plain block; reader: the whole record
    Bytes output;                       // writer: the record; reader: decompressed data
    const std::uint8_t* view = nullptr; // reader: the decoded block (into input or output)
    std::size_t viewSize = 0;
    std::int64_t position = 0; // file position after this block, for the progress handler
    bool ok = false;           // the work's result
    std::exception_ptr error;  // thrown by the work, or a read failure placed by the caller
    bool done = false;         // guarded by the pipeline's mutex
};

class TBlockPipeline final {
public:
    // Codes one job. Runs on a worker (or on the caller's thread); model is
    // that thread's own PPM model.
    using Work = std::function<void(TBlockJob& job, TPpmModel& model)>;

    // threads: the most workers to start; 1 codes every job on the caller's
    // thread as it is handed in, with no worker at all. Workers start only as
    // jobs arrive, so a file of one block never starts a thread.
    TBlockPipeline(unsigned threads, Work work);
    // Stops the workers after the job each is on and joins them; jobs not
    // started are dropped.
    ~TBlockPipeline();
    TBlockPipeline(const TBlockPipeline&) = delete;
    TBlockPipeline& operator=(const TBlockPipeline&) = delete;

    bool HasFreeSlot() const { return m_submitted - m_taken < m_slots.size(); }
    std::size_t InFlight() const { return m_submitted - m_taken; }
    // The slot to fill next; only while HasFreeSlot().
    TBlockJob& FreeSlot() { return m_slots[m_submitted % m_slots.size()]; }
    // Hands the filled slot in. last: no job follows (it is then coded on the
    // caller's thread when nothing else is in flight).
    void Submit(bool last);
    // Hands the slot in as finished without work, e.g. with job.error set by
    // a failed read, so the failure takes its place in the file's order.
    void SubmitDone();
    // Waits for the oldest job handed in (there must be one) and returns it.
    TBlockJob& WaitOldest();
    // Frees the oldest job's slot for the next block.
    void ReleaseOldest();

private:
    void RunJob(TBlockJob& job, TPpmModel& model);
    void WorkerLoop();
    void StartWorkerIfNeeded();

    const unsigned m_threads;
    const Work m_work;
    std::vector<TBlockJob> m_slots;
    std::size_t m_submitted = 0; // caller's thread only
    std::size_t m_taken = 0;     // caller's thread only
    TPpmModel m_callerModel;     // for jobs coded on the caller's thread

    std::mutex m_mutex;
    std::condition_variable m_jobArrived;
    std::condition_variable m_jobDone;
    std::deque<TBlockJob*> m_queue; // guarded by m_mutex
    unsigned m_idle = 0;            // guarded by m_mutex
    bool m_stop = false;            // guarded by m_mutex
    std::vector<std::thread> m_workers;
};

} // namespace dorvane
