// SPDX-License-Identifier: GPL-3.0-or-later
#include "components/URLLabel.h"

#include <QDesktopServices>
#include <QEnterEvent>
#include <QTest>
#include <QUrl>

namespace {

void enter(QWidget* w) {
    QEnterEvent e(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(w, &e);
}

void leave(QWidget* w) {
    QEvent e(QEvent::Leave);
    QCoreApplication::sendEvent(w, &e);
}

int pixels_for_points(const QWidget* w, int points) {
    return qRound(points * w->logicalDpiY() / 72.0);
}

} // namespace

// Receives what the desktop opener hands on, in place of a browser.
class UrlSink : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.append(url); }
};

class TestURLLabel : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { bkt::set_url_opener({}); }

    void constructor_values() {
        QWidget form;
        auto* l = new TURLLabel(&form);
        QCOMPARE(l->text(), QStringLiteral("URL Label"));
        QCOMPARE(l->URL, QStringLiteral(" "));
        QCOMPARE(l->size(), l->sizeHint());
        const TCustomFont own = l->font_attributes();
        QCOMPARE(own.Color, QColor(Qt::black));
        QCOMPARE(own.Style, bkt::FontStyles());
        QVERIFY(!l->font().bold() && !l->font().underline());
        const TCustomFont& over = l->MouseOverFont;
        QCOMPARE(over.Color, QColor(Qt::blue));
        QCOMPARE(over.Style, bkt::FontStyles(bkt::FontStyle::Underline));
        QCOMPARE(over.Name, own.Name);
        QCOMPARE(over.CharSet, own.CharSet);
        QCOMPARE(over.Pitch, own.Pitch);
        QCOMPARE(over.Height, own.Height);
        QCOMPARE(over.Size, own.Size);
        QVERIFY(over.Height < 0 && over.Size > 0);
        // Hovered: blue and underlined, same face and size.
        enter(l);
        QCOMPARE(l->palette().color(QPalette::WindowText), QColor(Qt::blue));
        QVERIFY(l->font().underline());
        QCOMPARE(l->font_attributes().Height, own.Height);
        QCOMPARE(l->font().family(), own.Name);
    }

    void hover_swaps_fonts_data() {
        QTest::addColumn<QColor>("normal_color");
        QTest::addColumn<int>("normal_height");
        QTest::addColumn<int>("over_height");
        QTest::addColumn<int>("over_size");
        QTest::addColumn<int>("expected_pixels"); // 0: the size decides

        QTest::newRow("black, size matches height") << QColor(Qt::black) << -11 << -11 << 8 << 0;
        QTest::newRow("colour set by the form") << QColor(Qt::darkRed) << -11 << -11 << 8 << 0;
        QTest::newRow("size decides a smaller height") << QColor(Qt::black) << -11 << -30 << 8 << 0;
        QTest::newRow("size decides a larger height") << QColor(Qt::black) << -11 << -11 << 20 << 0;
        QTest::newRow("no size: height stays") << QColor(Qt::black) << -13 << -15 << 0 << 15;
        QTest::newRow("odd pixel height comes back") << QColor(Qt::green) << -14 << -11 << 8 << 0;
    }

    void hover_swaps_fonts() {
        QFETCH(QColor, normal_color);
        QFETCH(int, normal_height);
        QFETCH(int, over_height);
        QFETCH(int, over_size);
        QFETCH(int, expected_pixels);

        QWidget form;
        auto* l = new TURLLabel(&form);
        // The normal font differs from the hover font in every attribute.
        l->set_font_charset(238);
        l->set_font_color(normal_color);
        l->set_font_height(normal_height);
        l->set_font_name(QStringLiteral("Normal Face"));
        l->set_font_pitch(bkt::FontPitch::Fixed);
        l->set_font_style(bkt::FontStyle::Bold | bkt::FontStyle::Italic);
        const TCustomFont normal = l->font_attributes();
        QCOMPARE(normal.Color, normal_color);
        QCOMPARE(normal.Height, normal_height);

        l->MouseOverFont.CharSet = bkt::default_charset;
        l->MouseOverFont.Color = Qt::blue;
        l->MouseOverFont.Height = over_height;
        l->MouseOverFont.Name = QStringLiteral("Hover Face");
        l->MouseOverFont.Pitch = bkt::FontPitch::Variable;
        l->MouseOverFont.Size = over_size;
        l->MouseOverFont.Style = bkt::FontStyle::Underline;

        enter(l);
        const TCustomFont hovered = l->font_attributes();
        QCOMPARE(hovered.CharSet, bkt::default_charset);
        QCOMPARE(hovered.Color, QColor(Qt::blue));
        QCOMPARE(hovered.Name, QStringLiteral("Hover Face"));
        QCOMPARE(hovered.Pitch, bkt::FontPitch::Variable);
        QCOMPARE(hovered.Style, bkt::FontStyles(bkt::FontStyle::Underline));
        const int pixels = expected_pixels ? expected_pixels : pixels_for_points(l, over_size);
        QCOMPARE(hovered.Height, -pixels);
        QCOMPARE(l->font().pixelSize(), pixels);
        if (over_size) QCOMPARE(hovered.Size, over_size);

        leave(l);
        QVERIFY(l->font_attributes() == normal);
        QCOMPARE(l->palette().color(QPalette::WindowText), normal_color);
        QVERIFY(l->font().bold() && l->font().italic() && !l->font().underline());

        // The normal font is taken anew on every enter.
        l->set_font_color(Qt::magenta);
        enter(l);
        QCOMPARE(l->palette().color(QPalette::WindowText), QColor(Qt::blue));
        leave(l);
        QCOMPARE(l->palette().color(QPalette::WindowText), QColor(Qt::magenta));
    }

    // Only enter leads to hovered and only leave back: a stray event changes nothing.
    void stray_enter_or_leave_keeps_the_normal_font() {
        QWidget form;
        auto* l = new TURLLabel(&form);
        l->set_font_color(Qt::darkGreen);
        leave(l);
        QCOMPARE(l->palette().color(QPalette::WindowText), QColor(Qt::darkGreen));
        enter(l);
        enter(l);
        leave(l);
        QCOMPARE(l->palette().color(QPalette::WindowText), QColor(Qt::darkGreen));
        QVERIFY(!l->font().underline());
    }

    void press_hands_url_to_opener_data() {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("url");

        const QString mail = QStringLiteral("mailto:someone@example.org");
        QTest::newRow("left") << Qt::LeftButton << Qt::KeyboardModifiers() << mail;
        QTest::newRow("right") << Qt::RightButton << Qt::KeyboardModifiers() << mail;
        QTest::newRow("middle") << Qt::MiddleButton << Qt::KeyboardModifiers() << mail;
        QTest::newRow("left with shift")
            << Qt::LeftButton << Qt::KeyboardModifiers(Qt::ShiftModifier) << mail;
        QTest::newRow("never set") << Qt::LeftButton << Qt::KeyboardModifiers() << QString();
    }

    void press_hands_url_to_opener() {
        QFETCH(Qt::MouseButton, button);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, url);

        QStringList opened;
        bkt::set_url_opener([&](const QString& u) { opened.append(u); });
        QWidget form;
        auto* l = new TURLLabel(&form);
        if (!url.isNull()) l->URL = url;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::mousePress(l, button, modifiers, QPoint(3, 3));
        QCOMPARE(opened, QStringList{url.isNull() ? QStringLiteral(" ") : url});
        QTest::mouseRelease(l, button, modifiers, QPoint(3, 3));
        QCOMPARE(opened.size(), 1);
    }

    // The real path: the desktop services receive the address; a blank one
    // goes nowhere and says nothing.
    void desktop_opener_gets_the_address() {
        UrlSink sink;
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &sink, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &sink, "open");
        QWidget form;
        auto* l = new TURLLabel(&form);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::mouseClick(l, Qt::LeftButton); // URL " "
        l->URL.clear();
        QTest::mouseClick(l, Qt::LeftButton);
        QVERIFY(sink.opened.isEmpty());
        l->URL = QStringLiteral("mailto:someone@example.org");
        QTest::mouseClick(l, Qt::RightButton);
        l->URL = QStringLiteral("https://www.example.org/a b");
        QTest::mouseClick(l, Qt::LeftButton);
        QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(sink.opened.size(), 2);
        QCOMPARE(sink.opened[0], QUrl(QStringLiteral("mailto:someone@example.org")));
        QCOMPARE(sink.opened[1].host(), QStringLiteral("www.example.org"));
        QCOMPARE(sink.opened[1].path(), QStringLiteral("/a b"));
    }
};

QTEST_MAIN(TestURLLabel)
#include "test_urllabel.moc"
