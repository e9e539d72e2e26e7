#pragma once
// The changes the attribute changer applies to every file of a run, as its
// options page sets them.

#include "platform/engine/FileTime.h"

#include <optional>

namespace dorvane {

// Items of an attribute drop-down, in its order: "nicht anpassen", then the
// item that sets the bit, then the one that clears it.
enum class TAttributeChange { acKeep, acSet, acClear };

struct TAttributeOptions {
    // Calendar times in local time; empty when the time stamp is left alone.
    std::optional<SystemTime> Creation;
    std::optional<SystemTime> Change;
    std::optional<SystemTime> Access;

    TAttributeChange ReadOnly = TAttributeChange::acKeep;
    TAttributeChange Hidden = TAttributeChange::acKeep;
    TAttributeChange Archive = TAttributeChange::acKeep;
    TAttributeChange System = TAttributeChange::acKeep;

    bool AnyTimeStamp() const { return Creation || Change || Access; }
    bool AnyAttribute() const
    {
        return ReadOnly != TAttributeChange::acKeep || Hidden != TAttributeChange::acKeep ||
               Archive != TAttributeChange::acKeep || System != TAttributeChange::acKeep;
    }
};

} // namespace dorvane
