// SPDX-License-Identifier: GPL-3.0-or-later
// Fakes behind the interfaces the main window already has.
#pragma once

#include "core/detector.h"
#include "core/help.h"
#include "core/instance_message.h"
#include "core/launch.h"
#include "platform/linux/file_ops_linux.h"
#include "platform/services.h"

#include <QTemporaryDir>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct FakeSource : bkt::ConnectionSource {
    std::optional<std::string> next = std::string(); // std::nullopt: the look fails
    bkt::ConnectionInfo link; // what the source tells of the link beside the address
    std::optional<std::string> address() override { return next; }
    bkt::ConnectionInfo connection() const override { return link; }
    // What the detector asked to be called on a change; a test calls it.
    std::function<void()> notify;
    void watch(std::function<void()> on_change) override { notify = std::move(on_change); }
};

struct FakeStarter : bkt::ProgramStarter {
    std::vector<bkt::LaunchStep> started;
    std::vector<bkt::LaunchContext> contexts; // the one in force at each open
    bkt::LaunchContext context;
    std::function<void()> on_open; // looks at the caller's state mid-launch
    void open(const std::string& path, const std::string& comm,
              const std::string& directory) override {
        started.push_back({path, comm, directory});
        contexts.push_back(context);
        record(bkt::started_event(FEntryName, path, 0, FEntryReason));
        if (on_open) on_open();
    }
    void set_context(const bkt::LaunchContext& c) override { context = c; }
};

struct FakeHelp : bkt::HelpViewer {
    std::vector<std::pair<std::string, int>> shown;
    void show_help(const std::string& file, int context) override {
        shown.emplace_back(file, context);
    }
};

// A single-instance channel that keeps what is posted and hands in what a test
// delivers.
struct FakeChannel : bkt::InstanceChannel {
    std::string name;
    bool older_exists = false;
    Receiver receive;
    std::vector<bkt::InstanceMessage> posted;
    bool open(const std::string& n, Receiver r) override {
        name = n;
        receive = std::move(r);
        return older_exists;
    }
    void post(const bkt::InstanceMessage& message) override { posted.push_back(message); }
};

// Starting at login, kept in memory; `fails` refuses every switch.
struct FakeAutostart : bkt::Autostart {
    std::optional<bool> on = false;
    bool fails = false;
    std::vector<bool> asked;
    std::optional<bool> enabled() const override { return on; }
    bool set(bool value, std::string& failure) override {
        asked.push_back(value);
        if (fails) {
            failure = "refused";
            return false;
        }
        on = value;
        return true;
    }
};

// A main window over fakes, its executable folder a scratch folder.
struct MainFixture {
    QTemporaryDir dir;
    FakeSource* source = nullptr;
    FakeStarter* starter = nullptr;
    FakeHelp* help = nullptr;
    FakeChannel* channel = nullptr;
    FakeAutostart* autostart = nullptr;

    std::string folder() const { return dir.path().toStdString() + "/"; }
    std::string ini() const { return folder() + "bkt.ini"; }

    bkt::Services services() {
        bkt::Services s;
        auto src = std::make_unique<FakeSource>();
        auto st = std::make_unique<FakeStarter>();
        auto h = std::make_unique<FakeHelp>();
        auto ch = std::make_unique<FakeChannel>();
        source = src.get();
        starter = st.get();
        help = h.get();
        channel = ch.get();
        s.source = std::move(src);
        s.starter = std::move(st);
        s.help = std::move(h);
        s.channel = std::move(ch);
        s.file_ops = std::make_unique<bkt::LinuxFileOps>();
        s.tray_watch = bkt::platform_tray_watch();
        s.exe_dir = folder();
        s.settings_path = ini();
        s.starting_list = ini();
        auto a = std::make_unique<FakeAutostart>();
        autostart = a.get();
        s.autostart = std::move(a);
        return s;
    }
};
