// One feature of the simulated switch (VLANs, trunks, ...): its objects' defaults, the checks on writes
// to them and what a completed write does. The device keeps every object in its object map, so a
// feature's state is saved, restored and served like every other object; a feature only adds rules.
#pragma once

#include "sim/Models.h"
#include "sim/Snmprec.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace tqxsim {

// Something that happened on the device, for the features that report it (syslog) and for the agent,
// which announces some of them to the trap hosts.
struct DeviceEvent {
    enum class Kind {
        LinkUp, LinkDown, ConfigSaved, Rebooted,
        TransferDone, TransferFailed, // a configuration transfer or a firmware backup ended
        StpPortState,                 // a port's spanning-tree state changed while STP runs
        FirmwareUpgrade,              // a firmware upgrade ended, written or failed
        PoePowerOn, PoePowerOff,      // a PoE port started or stopped delivering power
        PoeFault,                     // a PoE port's power stage failed
        PoeOverBudget,                // the powered devices came to ask for more than the PoE budget
    };
    Kind kind = Kind::LinkUp;
    // The port (its ifIndex); PoeOverBudget: the first port the budget left without power.
    int port = 0;
    bool fiber = false;  // LinkUp, LinkDown: the port runs on a fibre connector
    // StpPortState: the new dot1dStpPortState; FirmwareUpgrade: the firmware state (0 written, 2 failed).
    int state = 0;
    // Transfer*, FirmwareUpgrade: what was transferred (and why it failed); PoePowerOn/Off, PoeFault: the
    // port's PoE status as the table shows it.
    std::string text;
    std::string server;  // FirmwareUpgrade: the TFTP server's address (4 octets)
    std::string file;    // FirmwareUpgrade: the file name
    // PoePowerOn/Off: the power the port delivers now; PoeOverBudget: what the powered devices ask for.
    double watts = 0;
    double remaining = 0; // PoE events: the remaining budget as the table shows it
    // When the agent may announce it: at once, or for Rebooted the end of the reboot's silence.
    std::chrono::steady_clock::time_point due{};
};

// A power figure as the switch's PoE objects and messages give it: watts with one decimal ("7.4").
inline std::string Watts(double w)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", w);
    return buf;
}

// The number an object holds, or fallback when objects has no such object.
inline std::int64_t StoredNumber(const ObjectMap& objects, const Oid& oid, std::int64_t fallback)
{
    auto it = objects.find(oid);
    return it == objects.end() ? fallback : it->second.number;
}

// The number an object will hold once request (every binding of one SET) is applied.
inline std::int64_t NumberAfter(const ObjectMap& objects, const ObjectMap& request, const Oid& oid,
                                std::int64_t fallback)
{
    auto it = request.find(oid);
    return it == request.end() ? StoredNumber(objects, oid, fallback) : it->second.number;
}

enum class SetError { None, NotWritable, WrongType, WrongValue, WrongLength, NoCreation, InconsistentValue,
                      ResourceUnavailable };

class CSimFeature {
public:
    virtual ~CSimFeature() = default;

    // Adds the feature's objects that objects does not hold yet, as a model's switch has them after a
    // reset to factory defaults.
    virtual void AddDefaults(ObjectMap& objects, const ModelInfo& model) const = 0;
    // Whether the feature decides about writes to oid (then CheckSet has the last word on them).
    virtual bool Handles(const Oid& oid) const = 0;
    // The error a SET of value to oid gets, or None. request holds every binding of the same SET.
    virtual SetError CheckSet(const ObjectMap& objects, const Oid& oid, const Value& value,
                              const ObjectMap& request) const = 0;
    // After a write to oid was stored: what follows from it (rows made or removed, dependent objects).
    virtual void Committed(ObjectMap& objects, const Oid& oid) = 0;
    // The error a SET that writes a trunk's member list gets from this feature, or None: whether the
    // trunks, as request leaves them, would split one of the feature's settings.
    virtual SetError CheckTrunks(const ObjectMap& /*objects*/, const ObjectMap& /*request*/) const
    {
        return SetError::None;
    }

    // Features whose objects follow the ports or the clock:
    // a port's interface objects were worked out again (link, admin state, speed).
    virtual void PortChanged(ObjectMap&, int /*port*/) const {}
    // The device started or rebooted: counters begin again and derived objects are worked out anew.
    virtual void Restarted(ObjectMap&) const {}
    // A value that depends on the moment it is read: true with *served set from what the map holds.
    virtual bool Serve(const Oid&, const Value& /*stored*/, Value* /*served*/) const { return false; }
    // Whether oid holds a secret that reads as an empty text (a password).
    virtual bool Secret(const Oid&) const { return false; }
    // Time-driven work (a transfer going on), called from the device's time loop.
    virtual void Tick(ObjectMap& objects, std::chrono::steady_clock::time_point now) { (void)objects; (void)now; }
    // After any completed write and at start: objects that follow another feature's objects (rows kept
    // per VLAN) are brought up to date.
    virtual void Follow(ObjectMap&) const {}
    // What happened on the device.
    virtual void OnEvent(const ObjectMap& objects, const DeviceEvent& event) { (void)objects; (void)event; }
};

} // namespace tqxsim
