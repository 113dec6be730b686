// SPDX-License-Identifier: GPL-3.0-or-later
#include "components/URLLabel.h"

#include <QAccessible>
#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QEnterEvent>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QUrl>
#include <memory>

namespace {

// Exercises a link label that swaps between its normal font and MouseOverFont as the mouse enters
// and leaves, using events sent by hand. The tests keep two things apart: what the label stores,
// read through font_attributes() and MouseOverFont, and what it shows, read from its palette or
// counted in a grabbed picture, because a dark window changes only the second. Presses lead to an
// opener that a test can replace with set_url_opener. With none installed, they reach the desktop
// services, where UrlSink collects the addresses.
void enter(QWidget* w) {
    QEnterEvent e(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(w, &e);
}

// sendEvent delivers at once, so the label's state can be checked straight after the call and the
// event can live on the stack.
void leave(QWidget* w) {
    QEvent e(QEvent::Leave);
    QCoreApplication::sendEvent(w, &e);
}

// A point is 1/72 inch. At 96 dots per inch, 8 points come to 10.67 and round to 11 pixels, and 20
// points come to 26.67 and round to 27.
int pixels_for_points(const QWidget* w, int points) {
    return qRound(points * w->logicalDpiY() / 72.0);
}

// The constructor derives the remaining roles from the button and window colours. The two roles
// that matter to the label are then set for all colour groups, so the result does not depend on
// whether the window is active.
QPalette palette_of(const QColor& window, const QColor& text, const QColor& link) {
    QPalette p(window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Link, link);
    return p;
}

// The dark palette Fusion is usually given for a dark theme.
QPalette dark_palette() {
    return palette_of(QColor(53, 53, 53), Qt::white, QColor(42, 130, 218));
}

// The program's palette for a while; Qt hands it to the windows as posted events.
class AppPalette {
public:
    // FBefore is initialised before this body runs, so it holds the palette from before the
    // change. Nothing processes events here, so a caller has to wait for widgets to see the new
    // palette.
    explicit AppPalette(const QPalette& palette) { QApplication::setPalette(palette); }
    // Events are processed so that the old palette gets to the widgets still alive before the test
    // goes on.
    ~AppPalette() {
        QApplication::setPalette(FBefore);
        QCoreApplication::processEvents();
    }

private:
    QPalette FBefore = QApplication::palette();
};

// What the label shows on its form: the pixels drawn in the colour looked for,
// and those darker than the form's face (ink no dark window lets one read).
struct Ink {
    int in_colour = 0;
    int darker_than_face = 0;
};

// The form is grabbed rather than the label, so that the background is the form's own. The label's
// geometry is in its parent's coordinates, so it must be a direct child of the form.
Ink ink_of(QWidget* form, const TURLLabel* l, const QColor& colour) {
    const QImage shot = form->grab(l->geometry()).toImage();
    const int face = qGray(form->palette().color(QPalette::Window).rgb());
    Ink ink;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            // The comparison yields 0 or 1, which is added to the count. A pixel matches if its
            // red, green and blue differences add up to less than 24: against white, (250, 250,
            // 250) differs by 15 and counts, while (245, 245, 245) differs by 30 and does not.
            ink.in_colour += qAbs(c.red() - colour.red()) + qAbs(c.green() - colour.green()) +
                                 qAbs(c.blue() - colour.blue()) <
                             24;
            // The margin of 8 ignores slight differences from the background. On a face of grey
            // 53, only pixels below 45 count as dark.
            ink.darker_than_face += qGray(c.rgb()) < face - 8;
        }
    return ink;
}

} // namespace

// Receives what the desktop opener hands on, in place of a browser.
class UrlSink : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // The desktop services find this slot by its name, given as a string, so renaming it would
    // break the handler without a compile error. It must take a single QUrl.
    void open(const QUrl& url) { opened.append(url); }
};

class TestURLLabel : public QObject {
    Q_OBJECT

private slots:
    // Runs after every test function and data row. The openers installed by tests capture a local
    // list by reference, so one left in place would write to a list that no longer exists.
    void cleanup() { bkt::set_url_opener({}); }

    void constructor_values() {
        QWidget form;
        auto* l = new TURLLabel(&form);
        QCOMPARE(l->text(), QStringLiteral("URL Label"));
        // The URL starts as one blank, not as an empty string. Opening it is covered by the press
        // tests.
        QCOMPARE(l->URL, QStringLiteral(" "));
        // The label has sized itself to its text already in the constructor, with no layout and
        // before being shown.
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
        // Height is negative and counts pixels, Size is positive and counts points. Both describe
        // the same font.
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
        // Height and Size disagree here and Size wins: 8 points give 11 pixels at 96 dots per
        // inch, not 30.
        QTest::newRow("size decides a smaller height") << QColor(Qt::black) << -11 << -30 << 8 << 0;
        QTest::newRow("size decides a larger height") << QColor(Qt::black) << -11 << -11 << 20 << 0;
        // With Size 0 the height decides, so -15 gives 15 pixels.
        QTest::newRow("no size: height stays") << QColor(Qt::black) << -13 << -15 << 0 << 15;
        // At 96 dots per inch, 14 pixels are 10.5 points. Restoring the font through a whole
        // number of points would lose the exact height.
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
        // Taken before the hover, so that after leaving every attribute can be compared at once,
        // including those the label's QFont does not carry.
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
        // A Size of 0 is not expected to come back, since the height decided in that case.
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
        // No enter came before, so there is no saved font to put back and the current one must
        // survive.
        leave(l);
        QCOMPARE(l->palette().color(QPalette::WindowText), QColor(Qt::darkGreen));
        enter(l);
        // The second enter must not save the hover font as the normal one. If it did, the leave
        // below would bring back blue and underline.
        enter(l);
        leave(l);
        QCOMPARE(l->palette().color(QPalette::WindowText), QColor(Qt::darkGreen));
        QVERIFY(!l->font().underline());
    }

    // The colours a form keeps are black and blue; a dark window shows its
    // own text and link colours instead, a light one exactly the kept ones.
    void colour_shown_on_a_palette_data() {
        QTest::addColumn<QPalette>("window");
        QTest::addColumn<QColor>("stored");
        QTest::addColumn<QColor>("normal");
        QTest::addColumn<QColor>("hovered");

        const QColor black(Qt::black);
        const QColor blue(Qt::blue);
        const QColor white(Qt::white);
        // The style is needed only while the rows are built. standardPalette() returns the palette
        // by value, so the row keeps its own.
        const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        QTest::newRow("Qt's default palette") << QPalette() << black << black << blue;
        QTest::newRow("Fusion's standard palette")
            << fusion->standardPalette() << black << black << blue;
        QTest::newRow("white window, black text")
            << palette_of(Qt::white, Qt::black, Qt::blue) << black << black << blue;
        QTest::newRow("a form's own colour on a light window")
            << QPalette() << QColor(Qt::darkRed) << QColor(Qt::darkRed) << blue;
        // The same grey of 128 appears again further down with white text and the opposite result.
        // The window colour alone therefore does not decide; the palette's text colour matters
        // too.
        QTest::newRow("mid-grey window, black text")
            << palette_of(QColor(128, 128, 128), Qt::black, Qt::blue) << black << black << blue;
        QTest::newRow("typical dark palette")
            << dark_palette() << black << white << QColor(42, 130, 218);
        // Even a colour the form chose itself gives way on a dark window: the stored dark red is
        // shown as the window's white text.
        QTest::newRow("a form's own colour on a dark window")
            << dark_palette() << QColor(Qt::darkRed) << white << QColor(42, 130, 218);
        QTest::newRow("near-black window")
            << palette_of(QColor(12, 12, 12), QColor(220, 220, 220), QColor(120, 180, 255)) << black
            << QColor(220, 220, 220) << QColor(120, 180, 255);
        QTest::newRow("mid-grey window, white text")
            << palette_of(QColor(128, 128, 128), Qt::white, QColor(200, 230, 255)) << black << white
            << QColor(200, 230, 255);
        // Built from its button and window colours, a palette keeps Qt's blue
        // link, too dark on this window.
        QTest::newRow("dark window, link left blue")
            << QPalette(QColor(53, 53, 53), QColor(53, 53, 53)) << black << white << white;
    }

    void colour_shown_on_a_palette() {
        QFETCH(QPalette, window);
        QFETCH(QColor, stored);
        QFETCH(QColor, normal);
        QFETCH(QColor, hovered);
        // The flag tells the two states apart: false asks for the normal colour, true for the
        // hovered one. The hovered case always starts from stored blue, so the stored column
        // varies only the normal one.
        QCOMPARE(bkt::link_colour_shown(stored, false, window), normal);
        QCOMPARE(bkt::link_colour_shown(Qt::blue, true, window), hovered);
    }

    // What is drawn on a dark window can be read; what the label keeps, and
    // the hover swap, stay as they are on a light one.
    void draws_readable_on_a_dark_window() {
        const QPalette dark = dark_palette();
        QWidget form;
        form.setPalette(dark);
        form.setGeometry(100, 100, 240, 40);
        auto* l = new TURLLabel(&form);
        l->setCaption(QStringLiteral("mailto:someone@example.org"));
        l->move(8, 8);
        QCursor::setPos(0, 0); // not over the label: hovering is done by hand here
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        const TCustomFont normal = l->font_attributes();
        QCOMPARE(normal.Color, QColor(Qt::black));
        QCOMPARE(l->palette().color(QPalette::WindowText), QColor(Qt::white));
        Ink ink = ink_of(&form, l, Qt::white);
        // More than 10 near-white pixels show that text was really drawn, and zero dark ones show
        // that none of it was still painted in the stored black.
        QVERIFY2(ink.in_colour > 10 && ink.darker_than_face == 0,
                 qPrintable(QStringLiteral("%1 white, %2 dark pixels")
                                .arg(ink.in_colour)
                                .arg(ink.darker_than_face)));

        enter(l);
        QCOMPARE(l->font_attributes().Color, QColor(Qt::blue));
        QCOMPARE(l->MouseOverFont.Color, QColor(Qt::blue));
        // The ink is sought in the palette's link colour, although the label still reports blue as
        // its own. This separates the shown colour from the stored one.
        ink = ink_of(&form, l, dark.color(QPalette::Link));
        QVERIFY(ink.in_colour > 10 && ink.darker_than_face == 0);

        leave(l);
        QVERIFY(l->font_attributes() == normal);
        QCOMPARE(l->MouseOverFont.Color, QColor(Qt::blue));
        QVERIFY(ink_of(&form, l, Qt::white).in_colour > 10);

        // The same label on a light window: black ink, as always.
        form.setPalette(QPalette());
        // On a light face the text itself is darker than the background, so the dark count that
        // had to be zero before must now be above 10.
        ink = ink_of(&form, l, Qt::black);
        QVERIFY(ink.in_colour > 10 && ink.darker_than_face > 10);
    }

    // A theme switched while the label is open, and a label moved to a
    // window: what it draws follows; what it keeps does not move.
    void follows_the_palette_of_its_window() {
        QWidget form;
        auto* l = new TURLLabel(&form);
        // Reads the palette anew at each call, so the same check serves after every change.
        const auto shown = [l] { return l->palette().color(QPalette::WindowText); };
        QCOMPARE(shown(), QColor(Qt::black));
        // A palette set on the form reaches its child during the call, so the next line can
        // compare without waiting.
        form.setPalette(dark_palette());
        QCOMPARE(shown(), QColor(Qt::white));
        enter(l);
        QCOMPARE(shown(), QColor(42, 130, 218));
        // An empty palette drops the form's own colours, so it follows the application's again.
        // The block with AppPalette further down depends on this. The change also arrives while
        // the label is hovered, so blue is expected, not black.
        form.setPalette(QPalette());
        QCOMPARE(shown(), QColor(Qt::blue));
        leave(l);
        QCOMPARE(shown(), QColor(Qt::black));
        QCOMPARE(l->font_attributes().Color, QColor(Qt::black));

        {
            // The whole program's palette, as a desktop theme change sets it.
            AppPalette theme(dark_palette());
            // Polls because a palette set on the whole application arrives through the event loop.
            QTRY_COMPARE(shown(), QColor(Qt::white));
        }
        QTRY_COMPARE(shown(), QColor(Qt::black));

        QWidget dark_form;
        dark_form.setPalette(dark_palette());
        // Ownership moves along with the parent: dark_form now deletes the label, and form no
        // longer does. The colour must follow without any palette change being sent to the new
        // window.
        l->setParent(&dark_form);
        QCOMPARE(shown(), QColor(Qt::white));
        QCOMPARE(l->font_attributes().Color, QColor(Qt::black));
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
        // A null string marks the row in which the test leaves the label's URL untouched.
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
        // Tests for null rather than empty, so that a row could still ask for an empty URL.
        if (!url.isNull()) l->URL = url;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::mousePress(l, button, modifiers, QPoint(3, 3));
        // The opener has been called on the press, before any release, and for each of the buttons
        // tried. An untouched label hands over its single blank unfiltered.
        QCOMPARE(opened, QStringList{url.isNull() ? QStringLiteral(" ") : url});
        QTest::mouseRelease(l, button, modifiers, QPoint(3, 3));
        // The release must not open the address a second time.
        QCOMPARE(opened.size(), 1);
    }

    // A screen reader finds a link, outside the Tab order as it is for the
    // mouse, whose action opens it just as a press does.
    void screen_readers_get_a_link() {
        QStringList opened;
        bkt::set_url_opener([&](const QString& u) { opened.append(u); });
        QWidget form;
        auto* l = new TURLLabel(&form);
        l->setCaption(QStringLiteral("someone@example.org"));
        l->URL = QStringLiteral("mailto:someone@example.org");
        // The interface belongs to Qt's accessibility cache, so the test does not delete it.
        QAccessibleInterface* link = QAccessible::queryAccessibleInterface(l);
        QVERIFY(link);
        QCOMPARE(link->role(), QAccessible::Link);
        QCOMPARE(link->text(QAccessible::Name), QStringLiteral("someone@example.org"));
        QVERIFY(link->state().linked);
        QVERIFY(!link->state().focusable);
        QCOMPARE(l->focusPolicy(), Qt::NoFocus);
        QAccessibleActionInterface* actions = link->actionInterface();
        QVERIFY(actions);
        QCOMPARE(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
        // No mouse event is involved, yet the action must reach the same opener with the same URL
        // as a press.
        actions->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(opened, QStringList{QStringLiteral("mailto:someone@example.org")});
    }

    // The real path: the desktop services receive the address; a blank one
    // goes nowhere and says nothing.
    void desktop_opener_gets_the_address() {
        UrlSink sink;
        // Handlers are registered per scheme, so both schemes used below need one. Without them
        // the clicks would start real programs.
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &sink, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &sink, "open");
        QWidget form;
        auto* l = new TURLLabel(&form);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Here the blank URL is dropped, unlike with an installed opener, which receives it. The
        // empty string set next is dropped as well.
        QTest::mouseClick(l, Qt::LeftButton); // URL " "
        l->URL.clear();
        QTest::mouseClick(l, Qt::LeftButton);
        QVERIFY(sink.opened.isEmpty());
        l->URL = QStringLiteral("mailto:someone@example.org");
        QTest::mouseClick(l, Qt::RightButton);
        // The space has to survive the trip: the address must arrive whole and not be cut at the
        // blank.
        l->URL = QStringLiteral("https://www.example.org/a b");
        QTest::mouseClick(l, Qt::LeftButton);
        // The handlers are shared by the whole process. They are removed ahead of the final
        // comparisons, which leave the function as soon as one fails.
        QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(sink.opened.size(), 2);
        QCOMPARE(sink.opened[0], QUrl(QStringLiteral("mailto:someone@example.org")));
        // Host and path are compared separately because path() returns the decoded form, so it
        // does not matter how the space was encoded on the way.
        QCOMPARE(sink.opened[1].host(), QStringLiteral("www.example.org"));
        QCOMPARE(sink.opened[1].path(), QStringLiteral("/a b"));
    }
};

QTEST_MAIN(TestURLLabel)
#include "test_urllabel.moc"
