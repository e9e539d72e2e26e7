#pragma once
// The one place where a shredder speaks the front ends' run vocabulary: for
// the life of a binding, the shredder's progress goes to run.Progress (in
// thousandths of the file, total 1000), its pump is run.Pump, and a true
// run.Cancelled() ends the overwrite with the pass being written. The
// handlers the shredder had before are given back at the end.

#include "platform/engine/RunControl.h"
#include "shredder/engine/FileShredder.h"

namespace dorvane {

class TShredderRunBinding final {
public:
    TShredderRunBinding(TFileShredder& shredder, const RunControl& run)
        : m_shredder(shredder), m_savedProgress(shredder.OnProgress()), m_savedPump(shredder.PumpHook()),
          m_savedCancel(shredder.CancelTest())
    {
        shredder.SetOnProgress(
            [run](TFileShredder&, TPromille progress, TMaxLoop, TMaxLoop) { run.Progress(progress, 1000); });
        shredder.SetPump([run] { run.Pump(); });
        shredder.SetCancelTest([run] { return run.Cancelled(); });
    }
    ~TShredderRunBinding()
    {
        m_shredder.SetOnProgress(std::move(m_savedProgress));
        m_shredder.SetPump(std::move(m_savedPump));
        m_shredder.SetCancelTest(std::move(m_savedCancel));
    }
    TShredderRunBinding(const TShredderRunBinding&) = delete;
    TShredderRunBinding& operator=(const TShredderRunBinding&) = delete;

private:
    TFileShredder& m_shredder;
    TOnProgress m_savedProgress;
    std::function<void()> m_savedPump;
    std::function<bool()> m_savedCancel;
};

} // namespace dorvane
