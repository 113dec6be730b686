// SPDX-License-Identifier: GPL-3.0-or-later
#include "u_about.h"
#include "ui_u_about.h"

#include "about_info.h"
#include "components/URLLabel.h"
#include "pictures/button_pictures.h"
#include "pictures/radar.h"
#include "version.h"
#include "widgets/form_style.h"
#include "widgets/key_preview.h"
#include "widgets/screen_centre.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>
#include <utility>

// Shows the about box and plays its animated logo. The constructor fills in the texts and links,
// then FormCreate renders the frames and sets the starting one before the timer runs. Each tick
// advances the global logo_frame and swaps the picture. A key preview handles the help and closing
// keys, and the ways of closing here go through close(), whose close event stops the timer.
int logo_frame = 0;

namespace {

// The label must have a parent, as the face of both its fonts is taken from there.
void set_link(TURLLabel* l, const QString& caption, const QString& url) {
    // Its own font rather than the form's, and the hover font beside it.
    const QString face = l->parentWidget()->font().family();
    l->set_font_color(Qt::black);
    l->set_font_name(face);
    l->set_font_height(-11);
    l->set_font_style({});
    l->MouseOverFont.Color = Qt::blue;
    l->MouseOverFont.Name = face;
    l->MouseOverFont.Height = -11;
    l->MouseOverFont.Size = 8;
    l->MouseOverFont.Pitch = bkt::FontPitch::Default;
    l->MouseOverFont.CharSet = bkt::default_charset;
    l->MouseOverFont.Style = bkt::FontStyle::Underline;
    l->setCaption(caption);
    l->URL = url;
}

} // namespace

Tabout::Tabout(int first_frame, QWidget* parent)
    : QDialog(parent, bkt::fixed_dialog_flags), FFirstFrame(first_frame) {
    bkt::use_form_font(this);
    ui = std::make_unique<Ui::Tabout>();
    ui->setupUi(this);
    // Frame 0 stands here until the first tick, 125 ms after the timer starts.
    ui->im_logo->setPixmap(
        bkt::logo_picture(0, 32, Qt::transparent, ui->im_logo->devicePixelRatioF()));
    ui->lb_programmaker->setText(tr(bkt::about::author));
    const QString email = QString::fromUtf8(bkt::about::email);
    set_link(ui->ulb_email, email, QStringLiteral("mailto:") + email);
    for (const auto& [label, web] :
         {std::pair{ui->ulb_web1, bkt::about::web1}, std::pair{ui->ulb_web2, bkt::about::web2},
          std::pair{ui->ulb_web3, bkt::about::web3}})
        set_link(label, QString::fromUtf8(web), QString::fromUtf8(web));
    ui->bbt_ok->setIcon(bkt::ok_picture());
    ui->bbt_ok->setFocus();
    connect(ui->bbt_ok, &QPushButton::clicked, this, &Tabout::bbt_okClick);

    tm_logo = new QTimer(this);
    tm_logo->setObjectName(QStringLiteral("tm_logo"));
    tm_logo->setInterval(125);
    connect(tm_logo, &QTimer::timeout, this, &Tabout::tm_logoTimer);

    new bkt::KeyPreview(this, [this](QKeyEvent* e) {
        // F1 is taken here, or the form would see it again once the
        // focused button has passed it on.
        if (bkt::is_help_key(e)) {
            FormKeyDown(e);
            return true;
        }
        return FormKeyPress(e);
    });
    // Has to come before the timer starts: it fills il_about and sets logo_frame, which the tick
    // reads.
    FormCreate();
    tm_logo->start();
    bkt::centre_on_screen(this);
}

Tabout::~Tabout() = default;

void Tabout::FormCreate() {
    ui->lb_programname->setText(QStringLiteral("Bokarti"));
    ui->lb_version->setText(tr("Verzió: %1").arg(QLatin1String(bkt::version)));
    // Frames on the dialog's own face colour, as they are shown on it.
    const QColor face = palette().color(QPalette::Window);
    // Emptied first, so that a repeated call rebuilds the frames instead of appending a second
    // set.
    il_about.clear();
    for (int i = 0; i < bkt::radar_frame_count; ++i)
        il_about.append(bkt::logo_picture(i, 32, face, ui->im_logo->devicePixelRatioF()));
    logo_frame = FFirstFrame;
}

void Tabout::tm_logoTimer() {
    // The step comes before the drawing: opened at frame 2, the box first draws frame 3, or frame
    // 0 if 3 is past the end.
    ++logo_frame;
    if (logo_frame >= bkt::radar_frame_count) logo_frame = 0;
    // A negative starting frame draws nothing until the count reaches 0: from -3, two ticks pass
    // unseen and the third shows frame 0.
    if (logo_frame >= 0 && logo_frame < il_about.size()) {
        ui->im_logo->setPixmap(il_about.at(logo_frame));
        ui->im_logo->repaint();
    }
}

void Tabout::bbt_okClick() {
    close();
}

bool Tabout::FormKeyPress(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // Closing this way sends a close event, and so stops the logo timer. Returning true marks
        // the key as taken; other keys go on to the widgets.
        close();
        return true;
    default:
        return false;
    }
}

void Tabout::FormKeyDown(QKeyEvent* event) {
    if (bkt::is_help_key(event)) emit help_requested();
}

void Tabout::closeEvent(QCloseEvent* event) {
    FormClose();
    QDialog::closeEvent(event);
}

// The logo stops with the close; its opener releases the box.
void Tabout::FormClose() {
    tm_logo->stop();
}
