// SPDX-License-Identifier: GPL-3.0-or-later
#include "launch.h"

#include <algorithm>
#include <iterator>

namespace bkt {

LaunchPlan launch_plan(const ProgramTable& table, const PathStyle& style,
                       const LaunchContext& context) {
    const bool disconnect = context.reason == LaunchReason::Disconnect;
    // Run now is the user's own choice of the moment: no link to wait for.
    const bool event = context.reason != LaunchReason::RunNow;
    LaunchPlan plan;
    for (const ARRAY_RUN_PRGS_TYPE& e : table) {
        // On a disconnect, an entry not marked for it has nothing to do with it.
        if (disconnect && !e.on_disconnect) continue;
        if (!disconnect && !e.run) {
            plan.skipped.push_back({e.name, SkipReason::Unticked});
            continue;
        }
        if (e.path.empty()) {
            plan.skipped.push_back({e.name, SkipReason::NoFile});
            continue;
        }
        if (event && !link_matches(e.link, context.connection)) {
            plan.skipped_for_link.push_back(e.name);
            plan.skipped.push_back({e.name, SkipReason::NotForLink});
            continue;
        }
        const int delay = event ? std::clamp(e.delay_s, 0, MAX_DELAY_S) : 0;
        plan.steps.push_back(
            {e.path, e.comm, start_directory(e.path, e.work, style), e.name, delay});
    }
    return plan;
}

std::vector<LaunchStep> launch_plan(const ProgramTable& table, const PathStyle& style) {
    LaunchContext run_now;
    run_now.reason = LaunchReason::RunNow;
    return launch_plan(table, style, run_now).steps;
}

namespace {

// Iterative, with one fallback point: the latest star. Matching more bytes to
// an earlier star never helps once a later one matched, so a pattern of many
// stars costs at most its length times the name's, and no stack.
bool wildcard_match(const std::string& pattern, const std::string& text) {
    constexpr std::size_t none = std::string::npos;
    std::size_t p = 0, t = 0, star = none, star_text = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            star_text = t;
        } else if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (star != none) {
            p = star + 1;
            t = ++star_text;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

} // namespace

bool link_matches(const std::string& pattern, const ConnectionInfo& link) {
    if (pattern.empty()) return true;
    if (pattern == "ppp" || pattern == "wwan") return link.kind == pattern;
    return wildcard_match(pattern, link.interface_name);
}

std::vector<std::string> split_parameters(const std::string& parameters) {
    std::vector<std::string> args;
    std::string arg;
    int quotes = 0;
    bool quoted = false;
    for (const char c : parameters) {
        if (c == '"') {
            if (++quotes == 3) {
                quotes = 0;
                arg += c;
            }
            continue;
        }
        if (quotes == 1) quoted = !quoted;
        quotes = 0;
        const bool blank = c == ' ' || (c >= '\t' && c <= '\r');
        if (blank && !quoted) {
            if (!arg.empty()) args.push_back(std::move(arg));
            arg.clear();
        } else {
            arg += c;
        }
    }
    if (!arg.empty()) args.push_back(std::move(arg));
    return args;
}

bool looks_like_url(const std::string& path) {
    auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const std::size_t colon = path.find(':');
    if (colon == std::string::npos || colon < 2 || !alpha(path[0])) return false;
    for (std::size_t i = 1; i < colon; ++i) {
        const char c = path[i];
        if (!alpha(c) && !digit(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

namespace {

const char* reason_text(LaunchReason reason) {
    switch (reason) {
    case LaunchReason::Connect:
        return "connect";
    case LaunchReason::RunNow:
        return "run-now";
    case LaunchReason::Disconnect:
        return "disconnect";
    }
    return "";
}

} // namespace

std::vector<std::string> launch_environment(const std::vector<std::string>& inherited,
                                            const LaunchContext& context) {
    static const char* const ours[] = {
        "BOKARTI_REASON=",   "BOKARTI_INTERFACE=", "BOKARTI_LINK_KIND=",
        "BOKARTI_LOCAL_IP=", "BOKARTI_REMOTE_IP=", "BOKARTI_CONNECT_TIME="};
    std::vector<std::string> env;
    env.reserve(inherited.size() + std::size(ours));
    // Stale values from whoever started us must not pass for ours.
    for (const std::string& v : inherited)
        if (std::none_of(std::begin(ours), std::end(ours),
                         [&v](const char* name) { return v.rfind(name, 0) == 0; }))
            env.push_back(v);
    env.push_back(std::string("BOKARTI_REASON=") + reason_text(context.reason));
    const bool disconnect = context.reason == LaunchReason::Disconnect;
    // A program started on a disconnect is told which link it was about,
    // though none is up any more.
    if (context.connected || disconnect) {
        env.push_back("BOKARTI_INTERFACE=" + context.connection.interface_name);
        env.push_back("BOKARTI_LINK_KIND=" + context.connection.kind);
        env.push_back("BOKARTI_LOCAL_IP=" + context.connection.local_ip);
        env.push_back("BOKARTI_REMOTE_IP=" + context.connection.remote_ip);
    }
    // Never a negative time, whatever the caller measured.
    if (disconnect)
        env.push_back("BOKARTI_CONNECT_TIME=" +
                      std::to_string(std::max<std::int64_t>(context.connected_seconds, 0)));
    return env;
}

} // namespace bkt
