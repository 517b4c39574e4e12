/*
 * Builds the plain-text reports of a run from the World: the event timeline, the modules' log
 * lines, the lines a module could not read, the host-call trace and a one-line summary per vessel.
 * NoteLoadedConfigurations runs on the scenario's vessel blocks and stores each loaded vessel's
 * saved configuration in its flight log. ConfigurationTimes later starts its per-configuration
 * times from that stored value, and the vessel summary adds those times to the position, touchdown
 * and propellant figures collected in flight.
 */
#include "sim/app/reports.h"

#include <cctype>
#include <cmath>
#include <cstdint>

#include "sim/mathx.h"
#include "sim/physics.h"
#include "sim/planet.h"
#include "sim/scenario.h"
#include "sim/text.h"
#include "sim/world.h"

namespace sim {

void NoteLoadedConfigurations(World& world, const Scenario& scenario) {
    static const std::string key = "configuration";
    for (const ScenarioVesselBlock& block : scenario.vessels) {
        // Blocks whose vessel is not in the world are skipped, so only vessels that exist at this
        // point are noted.
        VesselRecord* v = world.FindByName(block.name);
        // A class without a module has nothing that reads the line.
        if (!v || !v->module) continue;
        for (const ScenarioLine& line : block.lines) {
            const std::string& text = line.text;
            // Every matching line overwrites the value, so the last one wins; a key followed by no
            // digits stores 0.
            if (!StartsWithNoCase(text, key)) continue;
            size_t at = key.size();
            while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
            const bool negative = at < text.size() && text[at] == '-';
            if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
            std::uint16_t value = 0;
            for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at)
                value = static_cast<std::uint16_t>(value * 10u + static_cast<unsigned>(text[at] - '0'));
            // Negation also works modulo 65536: "-3" becomes 65533, and the signed cast below
            // turns that back into -3, while 40000 becomes -25536.
            if (negative) value = static_cast<std::uint16_t>(0u - value);
            v->flightLog.configurationAtLoad = static_cast<std::int16_t>(value);
        }
    }
}

std::string EventsText(const World& world) {
    std::string out;
    for (const auto& e : world.events) out += FormatFixed(e.time, 2) + " " + e.vessel + " " + e.what + "\n";
    return out;
}

namespace {

std::string Degrees(double radians, const char* positive, const char* negative) {
    const double degrees = radians * 180 / 3.14159265358979323846;
    // Only the magnitude is shown; the sign is carried by the E/W or N/S suffix.
    const std::string shown = FormatFixed(std::fabs(degrees), 4);
    // A value that shows as zero takes no side.
    return shown + (degrees >= 0 || shown.find_first_not_of("0.") == std::string::npos ? positive : negative);
}

std::string Place(const World& world, const VesselRecord& v) {
    if (v.landed) {
        double lon, lat;
        LonLatOnPlanet(OnPlanet(v, world.Mjd()).pos, lon, lat);
        return "landed at " + Degrees(lon, " E", " W") + ", " + Degrees(lat, " N", " S");
    }
    const double r = Length(v.pos), speed = Length(v.vel);
    // Specific orbital energy; a negative value means a bound orbit, from which the semi-major
    // axis and eccentricity follow.
    const double energy = speed * speed / 2 - EARTH_GM / r;
    const double h = Length(Cross(v.pos, v.vel));
    if (energy < 0 && r > 0) {
        const double a = -EARTH_GM / (2 * energy);
        const double e = std::sqrt(std::max(0.0, 1 + 2 * energy * h * h / (EARTH_GM * EARTH_GM)));
        const double periapsis = a * (1 - e) - EARTH_RADIUS;
        // An orbit whose periapsis lies below the surface, or an unbound path, is reported as
        // flight instead.
        if (periapsis > 0)
            return "in orbit, apoapsis " + FormatFixed((a * (1 + e) - EARTH_RADIUS) / 1000, 1) + " km, periapsis " +
                   FormatFixed(periapsis / 1000, 1) + " km";
    }
    return "in flight " + FormatFixed(GroundHeight(v), 0) + " m over the ground at " + FormatFixed(Airspeed(v), 1) +
           " m/s";
}

// Time in each flight configuration, from the module's log lines that name the one entered. The
// one before the first such line is the one the vessel's block saved; a vessel created in flight,
// or loaded without the line, shows none for that time rather than a guess.
std::string ConfigurationTimes(const World& world, const VesselRecord& v) {
    const auto& entered = v.flightLog.configurations;
    if (entered.empty()) return "";
    std::string out = "; time in configuration";
    double from = v.flightLog.createdAt;
    // When no loaded configuration is known, the span up to the first logged entry adds nothing.
    std::optional<int> current = v.flightLog.configurationAtLoad;
    auto add = [&](double until) {
        if (current) out += " " + std::to_string(*current) + ": " + FormatFixed(until - from, 2) + " s,";
    };
    for (const auto& [time, configuration] : entered) {
        add(time);
        from = time;
        current = configuration;
    }
    // The final span runs to the current simulation time. For example, created at 0, loaded in 2,
    // entering 3 at 10 s, now 25 s gives " 2: 10.00 s, 3: 15.00 s".
    add(world.SimTime());
    // Every span appends a trailing comma, and the loop always sets a configuration before the
    // last call, so one comma is always there to drop.
    out.pop_back();
    return out;
}

}  // namespace

std::string SummaryText(const World& world) {
    std::string out;
    for (const auto& owned : world.Vessels()) {
        const VesselRecord& v = *owned;
        const auto& log = v.flightLog;
        out += "  " + v.name + " (" + v.ClassName() + "): " + Place(world, v);
        if (log.touchdowns > 0) {
            // One touchdown reads "1 touchdown 2.50 m/s"; several read "3 touchdowns, first ...
            // m/s" with the last added below.
            out += "; " + std::to_string(log.touchdowns) + (log.touchdowns == 1 ? " touchdown " : " touchdowns, first ") +
                   FormatFixed(log.firstTouchdown, 2) + " m/s";
            if (log.touchdowns > 1) out += ", last " + FormatFixed(log.lastTouchdown, 2) + " m/s";
        }
        double used = 0;
        std::string perTank;
        for (const auto& tank : log.propellantUsed) {
            used += tank.used;
            perTank += (perTank.empty() ? "" : ", ") + FormatFixed(tank.used, 1);
        }
        out += "; peak load " + FormatFixed(log.peakLoad, 1) + " g; propellant used " + FormatFixed(used, 1) + " kg";
        // The per-tank breakdown is shown only when the flight drew from more than one tank.
        if (log.propellantUsed.size() > 1) out += " (by tank " + perTank + ")";
        out += ConfigurationTimes(world, v) + "\n";
    }
    return out;
}

std::string LogText(const World& world) {
    std::string out;
    for (const auto& e : world.events)
        if (e.what.rfind("log ", 0) == 0) out += FormatFixed(e.time, 2) + " " + e.vessel + " " + e.what.substr(4) + "\n";
    return out;
}

std::string UnreadLines(const World& world) {
    std::string out;
    for (const auto& e : world.events)
        if (e.what.rfind("log payload line ", 0) == 0 || e.what.rfind("log scenario line ", 0) == 0 ||
            e.what.find(" has no ENDSTAGE") != std::string::npos)
            out += FormatFixed(e.time, 2) + " " + e.vessel + " " + e.what.substr(4) + "\n";
    return out;
}

std::string TraceText(const World& world) {
    std::string out;
    for (const auto& t : world.trace) out += TraceLine(t);
    return out;
}

std::string TraceLine(const TraceEntry& t) {
    // A call that names no vessel is shown under "-".
    return (t.vessel.empty() ? "-" : t.vessel) + " " + t.call + "(" + t.args + ")\n";
}

}  // namespace sim
