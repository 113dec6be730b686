// SPDX-License-Identifier: GPL-3.0-or-later
// Real processes of the program: a second start ends, a killed first one
// leaves nothing in the way, and of ten started at once one stays.
#include "instances.h"
#include "raw_sockets.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

// Each test works with an Instances of its own and waits for the channel before it goes on. A
// plain second start is expected to last at least the 3456 ms splash wait, a start with a verb
// less than that.
class TestInstances : public QObject {
    Q_OBJECT

private slots:
    void second_start_ends_after_its_splash_while_the_first_runs() {
        Instances in;
        QProcess* first = in.start();
        QTRY_VERIFY_WITH_TIMEOUT(in.channel_held() && QFile::exists(in.socket()), patience_ms);

        // Stray bytes on the channel change nothing.
        for (const QByteArray& bytes : {QByteArray("xyz"), QByteArray(4096, '\x01'),
                                        QByteArray("\x01\x00\x00\x00\x05\x00\x00\x00", 8)}) {
            // The three loads are too short, far too long, and eight bytes, as long as a real
            // message. The last gives its size explicitly, since as a C string it would end at the
            // first zero byte.
            Descriptors socket;
            QVERIFY(connect_raw(in.socket(), socket));
            QCOMPARE(send_raw(socket.fds[0], bytes), bytes.size());
        }

        QElapsedTimer since_start;
        // Started before the process, so the time includes its launch. A slow machine can only
        // lengthen it and cannot break the lower bound below.
        since_start.start();
        QProcess* second = in.start();
        QTRY_VERIFY_WITH_TIMEOUT(second->state() == QProcess::NotRunning, patience_ms);
        QVERIFY2(ended_cleanly(second), second->readAllStandardError().constData());
        QVERIFY(since_start.elapsed() >= 3456); // it finished its splash wait
        QCOMPARE(first->state(), QProcess::Running);
    }

    void after_the_first_was_killed_a_new_start_runs() {
        Instances in;
        QProcess* first = in.start();
        QTRY_VERIFY_WITH_TIMEOUT(in.channel_held() && QFile::exists(in.socket()), patience_ms);
        // On Unix this is SIGKILL: the program cannot clean up, so its socket file stays, while
        // the kernel releases its lock.
        first->kill();
        QVERIFY(first->waitForFinished(30000));
        QVERIFY(QFile::exists(in.socket())); // left behind

        QProcess* next = in.start();
        // Only the lock is waited for. The socket file of the killed one is still there, so its
        // existence would prove nothing.
        QTRY_VERIFY_WITH_TIMEOUT(in.channel_held(), patience_ms);
        // It answers the one after it, so that one ends and this one stays.
        QProcess* probe = in.start();
        QTRY_VERIFY_WITH_TIMEOUT(probe->state() == QProcess::NotRunning, patience_ms);
        QVERIFY2(ended_cleanly(probe), probe->readAllStandardError().constData());
        QCOMPARE(next->state(), QProcess::Running);
    }

    void verbs_without_a_running_instance_fail_at_once_data() {
        QTest::addColumn<QString>("verb");
        for (const char* verb : {"--programs", "--run-now", "--quit", "--status"})
            QTest::newRow(verb) << QString::fromLatin1(verb);
    }
    void verbs_without_a_running_instance_fail_at_once() {
        QFETCH(QString, verb);
        Instances in;
        // The two empty arguments leave the environment and the child's setup as they are; the
        // third is the command line.
        QProcess* p = in.start({}, {}, {verb});
        QVERIFY(p->waitForFinished(patience_ms));
        QCOMPARE(p->exitCode(), 1);
        // trimmed() takes off the last newline, which would otherwise count as a second line.
        // Empty output also splits into one piece, so the text check below is what proves that
        // something was said.
        const QList<QByteArray> lines = p->readAllStandardError().trimmed().split('\n');
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines[0].contains("nem fut"));
    }

    void verbs_reach_the_running_instance() {
        Instances in;
        QProcess* first = in.start();
        QTRY_VERIFY_WITH_TIMEOUT(in.channel_held() && QFile::exists(in.socket()), patience_ms);
        // --quit is left for the end, as it stops the instance the other verbs need.
        for (const char* verb : {"--run-now", "--programs"}) {
            QElapsedTimer took;
            took.start();
            QProcess* p = in.start({}, {}, {QString::fromLatin1(verb)});
            QVERIFY(p->waitForFinished(patience_ms));
            QVERIFY2(ended_cleanly(p), p->readAllStandardError().constData());
            QVERIFY(took.elapsed() < 3456); // no splash wait
            QCOMPARE(first->state(), QProcess::Running);
        }
        QProcess* quit = in.start({}, {}, {"--quit"});
        QVERIFY(quit->waitForFinished(patience_ms));
        QVERIFY2(ended_cleanly(quit), quit->readAllStandardError().constData());
        // The verb's own success is not enough: the first instance has to end as well, and
        // cleanly.
        QVERIFY(first->waitForFinished(patience_ms));
        QVERIFY(ended_cleanly(first));
    }

    // The running instance tells what it saw and did: the connection as it
    // sees it, then its events, one a line, on standard output.
    void status_prints_what_the_running_instance_did() {
        Instances in;
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // A copy of its own, with its list beside it.
        const QString exe = dir.filePath("bkt");
        // The program reads bkt.ini beside its executable, so a copy lets the test supply a list
        // without touching the built one.
        QVERIFY(QFile::copy(BKT_EXE, exe));
        const QString failing = dir.filePath("fails.sh");
        QFile script(failing);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nexit 3\n");
        // Closed before it is run: this writes out the buffer, and Linux refuses to execute a file
        // still open for writing.
        script.close();
        QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        QFile list(dir.filePath("bkt.ini"));
        QVERIFY(list.open(QIODevice::WriteOnly));
        // One entry starts and then fails with status 3, the other names a file that does not
        // exist, so both kinds of failure get into the events.
        list.write(("Csatlakozaskor kilepes=0\r\n[hibás]\r\nFajl=" + failing.toUtf8() +
                    "\r\n[hiányzó]\r\nFajl=/no/such/program\r\n"));
        list.close();
        in.exe = exe;
        QProcess* first = in.start();
        QTRY_VERIFY_WITH_TIMEOUT(in.channel_held() && QFile::exists(in.socket()), patience_ms);
        QProcess* run = in.start({}, {}, {"--run-now"});
        QVERIFY(run->waitForFinished(patience_ms));
        QVERIFY(ended_cleanly(run));

        QString out;
        // The script's end is noticed some time after --run-now has returned, so the status is
        // asked for again until the failure shows. out is declared outside to keep the last answer
        // for the checks below.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                QProcess status;
                QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
                // The same runtime folder as the first instance has, so that this process finds
                // its channel.
                env.insert("XDG_RUNTIME_DIR", in.runtime.path());
                env.remove("DISPLAY");
                env.remove("WAYLAND_DISPLAY");
                status.setProcessEnvironment(env);
                status.start(exe, {"--status"});
                if (!status.waitForFinished(patience_ms) || status.exitCode() != 0) return false;
                if (!status.readAllStandardError().isEmpty()) return false;
                out = QString::fromUtf8(status.readAllStandardOutput());
                return out.contains("Hibával ért véget");
            }(),
            patience_ms);
        const QStringList lines = out.split('\n', Qt::SkipEmptyParts);
        // The heading, the state of the connection and at least three events: one start, one
        // program not found, one failed end.
        QVERIFY2(lines.size() >= 5, qPrintable(out));
        QVERIFY(lines[0].startsWith("Bokarti v"));
        // The count is 1 though the list has two entries, because the missing program was never
        // started.
        QVERIFY2(QRegularExpression("^nincs kapcsolat; \\d\\d:\\d\\d: 1 program elindítva$")
                     .match(lines[1])
                     .hasMatch(),
                 qPrintable(lines[1]));
        // The text is cut off before the process number, which differs from run to run.
        QVERIFY(out.contains("   Elindítva: „hibás” – " + failing + " (PID "));
        QVERIFY(
            out.contains(" ! Nem indult el: „hiányzó” – a fájl nem létezik: /no/such/program\n"));
        QVERIFY(out.contains(" ! Hibával ért véget: „hibás” – kilépési kód: 3, "));
        QCOMPARE(first->state(), QProcess::Running);
    }

    // An instance that knows no verbs takes one for an announcement and answers it.
    void a_verb_to_an_instance_that_knows_none_gets_its_answer() {
        Instances in;
        const int lock = ::open(QFile::encodeName(in.socket() + ".lock").constData(),
                                O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        // Holding the lock and listening on the socket makes the test itself look like a running
        // instance. LOCK_NB makes a lock already taken fail the test instead of blocking it.
        QVERIFY(lock >= 0 && ::flock(lock, LOCK_EX | LOCK_NB) == 0);
        Descriptors fds;
        const int old = listen_raw(in.socket(), fds);
        QVERIFY(old >= 0);
        QByteArray heard;
        int peer = -1;
        QTimer serve;
        serve.setInterval(5);
        // Served from a timer on the test's own thread, while QTRY_VERIFY_WITH_TIMEOUT runs the
        // event loop. A blocking accept would stop that loop, so each tick takes one step at most:
        // accept the peer, or look at what it sent.
        QObject::connect(&serve, &QTimer::timeout, [&] {
            if (peer < 0) {
                peer = ::accept4(old, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
                if (peer >= 0) fds.fds.push_back(peer);
                return;
            }
            char bytes[64];
            // What such an instance reads: eight bytes, no more.
            if (!heard.isEmpty() || ::recv(peer, bytes, sizeof bytes, MSG_PEEK) != 8) return;
            heard = QByteArray(bytes, 8);
            send_raw(peer, QByteArray("\x01\x00\x00\x00\x02\x00\x00\x00", 8));
        });
        serve.start();
        QProcess* quit = in.start({}, {}, {"--quit"});
        QTRY_VERIFY_WITH_TIMEOUT(quit->state() == QProcess::NotRunning, patience_ms);
        QVERIFY2(ended_cleanly(quit), quit->readAllStandardError().constData());
        QCOMPARE(heard.size(), 8);
        // The reply sent above begins with these four bytes, so the verb must begin differently to
        // be told apart from it.
        QVERIFY(heard.left(4) != QByteArray("\x01\x00\x00\x00", 4)); // not an answer
        ::close(lock);
    }

    void ten_started_at_once_leave_one() {
        Instances in;
        for (int i = 0; i < 10; ++i)
            in.start();
        // Waits for one or none, and the comparison after it then tells the two apart: if all ten
        // had given way to each other, it would find 0.
        QTRY_VERIFY_WITH_TIMEOUT(in.running() <= 1, patience_ms);
        QCOMPARE(in.running(), 1);
        // The nine that ended must have done so in the regular way; a crash would also bring the
        // count down to one.
        for (const auto& p : in.processes)
            if (p->state() == QProcess::NotRunning)
                QVERIFY2(ended_cleanly(p.get()), p->readAllStandardError().constData());
        QVERIFY(in.channel_held());
    }
};

QTEST_GUILESS_MAIN(TestInstances)
#include "test_instances.moc"
