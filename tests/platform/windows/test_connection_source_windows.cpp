// SPDX-License-Identifier: GPL-3.0-or-later
// The remote access connection source against injected service answers: what
// counts as a connection, what the source asks the service for, the records'
// texts when the service leaves them unterminated, and the detector over it.
#include "components/NXIntDet.h"
#include "core_test.h"
#include "platform/windows/connection_source_windows.h"

#include <cstdio>
#include <cstring>
#include <optional>

namespace {

// What the fake service answers, and what it was asked.
struct Service {
    DWORD enum_result = 0;
    DWORD count = 0;
    const char* entry = "";
    DWORD projection_result = 0;
    const char* ip = "";
    bool fill_ip = false; // the whole address field, with no terminating NUL
    DWORD asked_size = 0;
    DWORD asked_record_size = 0;
    DWORD asked_projection = 0;
    HANDLE asked_connection = nullptr;
    int projections = 0;
} service;

HANDLE const connection_handle = reinterpret_cast<HANDLE>(0x1234);

DWORD WINAPI fake_enum(bkt::ras::RASCONNA* connections, DWORD* size, DWORD* count) {
    service.asked_size = *size;
    service.asked_record_size = connections->dwSize;
    *count = service.count;
    if (service.count > 0 && service.enum_result == 0) {
        connections->hrasconn = connection_handle;
        std::snprintf(connections->szEntryName, sizeof connections->szEntryName, "%s",
                      service.entry);
    }
    return service.enum_result;
}

DWORD WINAPI fake_projection(HANDLE connection, DWORD projection, void* record, DWORD* size) {
    ++service.projections;
    service.asked_connection = connection;
    service.asked_projection = projection;
    auto* ip = static_cast<bkt::ras::RASPPPIPA*>(record);
    if (*size < sizeof *ip || ip->dwSize != sizeof *ip) return 632; // ERROR_INVALID_SIZE
    if (service.fill_ip)
        std::memset(ip->szIpAddress, '7', sizeof ip->szIpAddress);
    else
        std::snprintf(ip->szIpAddress, sizeof ip->szIpAddress, "%s", service.ip);
    return service.projection_result;
}

const bkt::ras::RasApi fake_api{fake_enum, fake_projection};

} // namespace

class TestConnectionSourceWindows : public QObject {
    Q_OBJECT
private slots:
    void init() { service = {}; }

    void answers_data() {
        QTest::addColumn<DWORD>("enum_result");
        QTest::addColumn<int>("count");
        QTest::addColumn<DWORD>("projection_result");
        QTest::addColumn<bool>("connected");
        QTest::newRow("one connection with its address") << DWORD{0} << 1 << DWORD{0} << true;
        QTest::newRow("no connection") << DWORD{0} << 0 << DWORD{0} << false;
        // Two connections do not fit the one record the source has room for.
        QTest::newRow("two connections")
            << bkt::ras::ERROR_BUFFER_TOO_SMALL << 2 << DWORD{0} << false;
        // Still negotiating: IPCP has not given the address yet.
        QTest::newRow("no PPP IP projection yet") << DWORD{0} << 1 << DWORD{731} << false;
    }
    void answers() {
        QFETCH(DWORD, enum_result);
        QFETCH(int, count);
        QFETCH(DWORD, projection_result);
        QFETCH(bool, connected);
        service.enum_result = enum_result;
        service.count = static_cast<DWORD>(count);
        service.entry = "Otthoni bet\xE1rcs\xE1z\xE1s"; // as the ANSI calls name it
        service.ip = "192.0.2.1";
        service.projection_result = projection_result;
        bkt::WindowsConnectionSource source(&fake_api);
        const std::optional<std::string> address = source.address();
        // Every answer of the service is an answer: "none" is an empty address.
        QVERIFY(address.has_value());
        QCOMPARE(!address->empty(), connected);
        QCOMPARE(service.asked_size, DWORD{sizeof(bkt::ras::RASCONNA)});
        QCOMPARE(service.asked_record_size, DWORD{sizeof(bkt::ras::RASCONNA)});
        if (!connected) {
            QCOMPARE(source.connection().local_ip, std::string());
            return;
        }
        QCOMPARE(*address, std::string("192.0.2.1"));
        QCOMPARE(service.asked_connection, connection_handle);
        QCOMPARE(service.asked_projection, bkt::ras::RASP_PppIp);
        // The name in UTF-8, read in the system's code page ("á" is the same
        // byte in the Central and Western European ones).
        if (GetACP() == 1250 || GetACP() == 1252)
            QCOMPARE(source.connection().interface_name, std::string("Otthoni betárcsázás"));
        QCOMPARE(source.connection().local_ip, std::string("192.0.2.1"));
        QCOMPARE(source.connection().kind, std::string("ppp"));
    }

    void no_connection_asks_for_no_projection() {
        bkt::WindowsConnectionSource source(&fake_api);
        QCOMPARE(source.address(), std::optional<std::string>(""));
        QCOMPARE(service.projections, 0);
    }

    // Only a service that cannot be asked at all gives no answer.
    void no_service_is_no_answer() {
        const bkt::ras::RasApi missing{};
        bkt::WindowsConnectionSource source(&missing);
        QCOMPARE(source.address(), std::nullopt);
    }

    // Dial, hang up, dial again, a second link beside the first, a redial
    // that is still negotiating: each connection is raised once, each drop once.
    void a_redial_is_a_new_connection() {
        service.ip = "192.0.2.1";
        bkt::WindowsConnectionSource source(&fake_api);
        TNXInternetDetect detector(nullptr, &source);
        QStringList events;
        detector.OnConnect = [&](QObject*) { events << "connect"; };
        detector.OnDisconnect = [&](QObject*) { events << "disconnect"; };
        const struct {
            DWORD enum_result, count, projection_result;
        } polls[] = {
            {0, 1, 0},                                // dialled
            {0, 1, 0},                                // still up
            {0, 0, 0},                                // hung up
            {0, 1, 731},                              // redialled, IPCP not done
            {0, 1, 0},                                // the address
            {bkt::ras::ERROR_BUFFER_TOO_SMALL, 2, 0}, // a second link: none
            {0, 1, 0},                                // back to one
        };
        for (const auto& poll : polls) {
            service.enum_result = poll.enum_result;
            service.count = poll.count;
            service.projection_result = poll.projection_result;
            detector.CheckConnection(nullptr);
        }
        QCOMPARE(events,
                 QStringList({"connect", "disconnect", "connect", "disconnect", "connect"}));
    }

    void unterminated_address_is_cut_to_its_field() {
        service.count = 1;
        service.fill_ip = true;
        bkt::WindowsConnectionSource source(&fake_api);
        QCOMPARE(source.address().value_or("none"), std::string(15, '7'));
    }

    void a_connection_that_went_down_is_forgotten() {
        service.count = 1;
        service.ip = "192.0.2.1";
        bkt::WindowsConnectionSource source(&fake_api);
        QVERIFY(source.address());
        service.count = 0;
        QCOMPARE(source.address(), std::optional<std::string>(""));
        QCOMPARE(source.connection().interface_name, std::string());
    }

    // Wine's own remote access service answers, and knows no connection.
    void the_system_service_reports_no_connection_under_wine() {
        if (!GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version"))
            QSKIP("not under Wine: this machine may have a connection up");
        bkt::WindowsConnectionSource source;
        QCOMPARE(source.address(), std::optional<std::string>(""));
    }
};

QTEST_GUILESS_MAIN(TestConnectionSourceWindows)
#include "test_connection_source_windows.moc"
