// SPDX-License-Identifier: GPL-3.0-or-later
#include "components/BrowseFolder.h"
#include "modal.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileSystemModel>
#include <QLabel>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <functional>

namespace {

QTreeView* tree_of(QWidget* dialog) {
    return dialog->findChild<QTreeView*>("tree");
}

// The tree's item of a folder, as the user would find it.
QModelIndex item_of(QWidget* dialog, const QString& path) {
    // The view shows a proxy over the file system model, so an index found by path belongs to the
    // source model and must be mapped before the view can use it. Both casts are unchecked and
    // rely on this pairing of models. A folder the proxy filters out comes back as an invalid
    // index.
    auto* proxy = static_cast<QSortFilterProxyModel*>(tree_of(dialog)->model());
    auto* files = static_cast<QFileSystemModel*>(proxy->sourceModel());
    return proxy->mapFromSource(files->index(path));
}

// The reverse of item_of: the view's current index is mapped back to the source model, which alone
// knows the path.
QString current_path(QWidget* dialog) {
    const QModelIndex item = tree_of(dialog)->currentIndex();
    auto* proxy = static_cast<QSortFilterProxyModel*>(tree_of(dialog)->model());
    return static_cast<QFileSystemModel*>(proxy->sourceModel())->filePath(proxy->mapToSource(item));
}

// A failed check here returns from this helper only. The calling lambda goes on, so its later
// steps still run, although the test is already marked as failed.
void select(QWidget* dialog, const QString& path) {
    const QModelIndex item = item_of(dialog, path);
    QVERIFY2(item.isValid(), qPrintable(path));
    tree_of(dialog)->setCurrentIndex(item);
}

QPushButton* ok_of(QWidget* dialog) {
    return dialog->findChild<QPushButton*>("ok");
}
QPushButton* cancel_of(QWidget* dialog) {
    return dialog->findChild<QPushButton*>("cancel");
}
// Gives null when the dialog was built without a status line; status_line depends on that to tell
// a missing label from an empty one.
QLabel* status_of(QWidget* dialog) {
    return dialog->findChild<QLabel*>("status");
}

} // namespace

// Tests the folder dialog as a user meets it. Execute blocks until the dialog closes, so each test
// hands its steps to when_modal first, and those steps must end by closing the dialog. What they
// observe is copied into locals, because the widgets are gone once Execute returns. The fixture
// points the desktop's folders into a temporary home, so results don't depend on the machine's own
// folders.
class TestBrowseFolder : public QObject {
    Q_OBJECT

    QTemporaryDir home;
    QString tree; // a scratch folder tree: a, a/b, and a deep one

private slots:
    // Runs once before the other tests, which need both the redirected XDG variables and the
    // scratch tree.
    void initTestCase() {
        QVERIFY(home.isValid());
        const QString h = home.path();
        // The user's folders of the desktop, as the XDG settings name them.
        qputenv("XDG_CONFIG_HOME", (h + "/config").toUtf8());
        qputenv("XDG_DATA_HOME", (h + "/data").toUtf8());
        QVERIFY(QDir().mkpath(h + "/config/autostart"));
        QVERIFY(QDir().mkpath(h + "/data/fonts"));
        QVERIFY(QDir().mkpath(h + "/Dokumentumok"));
        QFile dirs(h + "/config/user-dirs.dirs");
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        // Dokumentumok exists by now, while Sablonok is named here but never created. The
        // "templates missing" row of roots needs that difference: a configured folder that does
        // not exist gives "/".
        dirs.write("XDG_DOCUMENTS_DIR=\"" + h.toUtf8() + "/Dokumentumok\"\n" +
                   "XDG_TEMPLATES_DIR=\"" + h.toUtf8() + "/Sablonok\"\n");
        dirs.close();

        tree = h + "/tree";
        QVERIFY(QDir().mkpath(tree + "/a/b"));
        QVERIFY(QDir().mkpath(tree + "/Program Files/Common Files/System/Ole DB"));
    }

    void construction() {
        TBrowseFolder bf;
        QVERIFY(bf.Directory.isEmpty() && bf.Title.isEmpty() && bf.CurrentPath.isEmpty());
        QVERIFY(bf.Flags == (TBrowseInfoFlagSet{bfFileSysDirsOnly, bfStatusText}));
        // The two default flags occupy bits 0 and 2, so the set's value is 5. This pins the
        // numeric layout as well as the membership tested above.
        QCOMPARE(bf.Flags.bits(), std::uint8_t(0b101));
        QVERIFY(!bf.ShowPathInStatusArea);
        QCOMPARE(bf.RootFolder, foDesktopExpanded);
        QVERIFY(!bf.CustomButtonVisible);
        QVERIFY(bf.CustomButtonEnabled());
        QVERIFY(bf.CustomButtonCaption().isEmpty());
        QCOMPARE(bf.CustomButtonWidth(), 75);
        QCOMPARE(bf.CustomButtonType, btPushButton);
        QVERIFY(!bf.CustomButtonChecked && !bf.SyncCustomButton);
        QVERIFY(!bf.OnInitialized && !bf.OnSelectionChanged && !bf.OnCustomButtonClick);
        QVERIFY(!bf.DialogHandle && !bf.CustomButtonHandle);

        // The width is set to 120 before each bad value, so a setter that merely ignored 0 or a
        // negative number would leave 120 and fail. Such values must bring back the default of 75;
        // 1 is the smallest width taken as it is.
        for (int width : {0, -1, -500}) {
            bf.setCustomButtonWidth(120);
            bf.setCustomButtonWidth(width);
            QCOMPARE(bf.CustomButtonWidth(), 75);
        }
        bf.setCustomButtonWidth(1);
        QCOMPARE(bf.CustomButtonWidth(), 1);
    }

    // Folders are written relative to the temporary home, with "/" as the answer for a root that
    // has no folder of its own or whose folder is missing.
    void roots_data() {
        QTest::addColumn<int>("root");
        QTest::addColumn<QString>("folder");
        QTest::newRow("desktop") << int(foDesktop) << "/";
        QTest::newRow("desktop expanded") << int(foDesktopExpanded) << "/";
        QTest::newRow("my computer") << int(foMyComputer) << "/";
        QTest::newRow("printers: none") << int(foPrinters) << "/";
        QTest::newRow("control panel: none") << int(foControlPanel) << "/";
        QTest::newRow("documents") << int(foPersonal) << "Dokumentumok";
        QTest::newRow("startup") << int(foStartup) << "config/autostart";
        QTest::newRow("fonts") << int(foFonts) << "data/fonts";
        QTest::newRow("templates missing") << int(foTemplates) << "/";
        QTest::newRow("applications missing") << int(foPrograms) << "/";
    }
    void roots() {
        QFETCH(int, root);
        QFETCH(QString, folder);
        // "config/autostart" becomes the home path plus "/config/autostart", while "/" is the real
        // file system root and must not be prefixed.
        const QString expected = folder == "/" ? folder : home.path() + "/" + folder;
        QCOMPARE(bkt::root_folder_path(TSHFolders(root)), expected);
    }

    // A root folder is the only top item; folders beside it are not shown.
    void root_folder_limits_the_tree() {
        TBrowseFolder bf;
        bf.RootFolder = foPersonal;
        bf.Directory = tree + "/a"; // outside the root: not preselected
        // The "?" is a value the steps never write, so the final comparison fails if they did not
        // run.
        QString top, outside_valid = "?";
        when_modal("browse_folder", [&](QWidget* d) {
            top = current_path(d);
            outside_valid = item_of(d, tree + "/a").isValid() ? "yes" : "no";
            cancel_of(d)->click();
        });
        QVERIFY(!bf.Execute());
        QCOMPARE(top, home.path() + "/Dokumentumok");
        QCOMPARE(outside_valid, QString("no"));
    }

    // A screen reader finds the tree by the name it shows, with its one column
    // of names: size, type and date are no part of it.
    void tree_reads_names_only() {
        TBrowseFolder bf;
        bf.Directory = tree + "/a";
        QString name;
        int columns = -1, rows = -1, cells = -1;
        when_modal("browse_folder", [&](QWidget* d) {
            QAccessibleInterface* t =
                QAccessible::queryAccessibleInterface(d->findChild<QTreeView*>("tree"));
            name = t->text(QAccessible::Name);
            columns = t->tableInterface()->columnCount();
            rows = t->tableInterface()->rowCount();
            // Example: with 7 rows showing, the tree has 8 accessible children, the header cell
            // and 7 names, so cells is 7. A second column would break the equality of cells and
            // rows.
            cells = t->childCount() - 1; // after the header's one cell
            cancel_of(d)->click();
        });
        QVERIFY(!bf.Execute());
        QCOMPARE(name, QStringLiteral("Mappák"));
        QCOMPARE(columns, 1);
        // The number of rows depends on what the file system root holds and how much of it has
        // loaded, so only a lower bound is checked.
        QVERIFY(rows > 0);
        QCOMPARE(cells, rows);
    }

    // The initialised step: preselection, then the extra control, then the event;
    // every selection raises the selection event, the preselection too.
    void events_and_preselection_data() {
        QTest::addColumn<QString>("directory");
        QTest::addColumn<QStringList>("events");
        // An existing folder is selected while the dialog is still being set up, so its event
        // comes before "initialized". The last entry in each row comes from the test's own select
        // call.
        QTest::newRow("existing") << "a/b"
                                  << QStringList{"selected a/b", "initialized", "selected a"};
        // With nothing to preselect, "initialized" comes first and the tree then settles on its
        // root item, which raises an event for "/". A missing folder and an empty Directory behave
        // alike.
        QTest::newRow("missing") << "nothing"
                                 << QStringList{"initialized", "selected /", "selected a"};
        QTest::newRow("empty") << "" << QStringList{"initialized", "selected /", "selected a"};
    }
    void events_and_preselection() {
        QFETCH(QString, directory);
        QFETCH(QStringList, events);
        TBrowseFolder bf;
        // An empty row must leave Directory empty; joining it would give the scratch tree with a
        // trailing slash, which is an existing folder.
        bf.Directory = directory.isEmpty() ? QString() : tree + "/" + directory;
        const QString before = bf.Directory;
        QStringList log;
        // Shortens paths for the log: the scratch tree's "/a/b" becomes "a/b", the added 1
        // dropping the slash. Paths outside the tree, such as "/", stay whole.
        auto shown = [this](const QString& path) {
            return path.startsWith(tree + "/") ? path.mid(tree.size() + 1) : path;
        };
        QWidget* handle = nullptr;
        bf.OnInitialized = [&](TBrowseFolder* sender, QWidget* dialog) {
            QCOMPARE(sender, &bf);
            QCOMPARE(bf.DialogHandle.data(), dialog);
            handle = dialog;
            log << "initialized";
        };
        bf.OnSelectionChanged = [&](TBrowseFolder* sender, QWidget*, const QModelIndex& item,
                                    const QString& path) {
            QCOMPARE(sender, &bf);
            QVERIFY(item.isValid());
            // CurrentPath is already updated when the event is raised, so a handler may read
            // either one.
            QCOMPARE(path, bf.CurrentPath);
            log << "selected " + shown(path);
        };
        when_modal("browse_folder", [&](QWidget* d) {
            QCOMPARE(d, handle);
            select(d, tree + "/a");
            QVERIFY(ok_of(d)->isEnabled());
            cancel_of(d)->click();
        });
        QVERIFY(!bf.Execute());
        QCOMPARE(log, events);
        QCOMPARE(bf.Directory, before); // a cancelled dialog chose nothing
        // Unlike Directory, CurrentPath follows the selection and keeps its last value even after
        // Cancel.
        QCOMPARE(bf.CurrentPath, tree + "/a");
        QVERIFY(!bf.DialogHandle); // the dialog is gone
    }

    // The preset folder's siblings arrive after the dialog shows; it stays in view.
    void preset_folder_stays_in_view() {
        QTemporaryDir many;
        // With 300 siblings, d250 lies far below the first screenful. As they load and sort in
        // above it, the preset row is pushed down, and the view has to follow.
        for (int i = 0; i < 300; ++i)
            QVERIFY(QDir(many.path()).mkdir(QString::asprintf("d%03d", i)));
        const QString preset = many.path() + "/d250";
        TBrowseFolder bf;
        bf.Directory = preset;
        bool loaded = false, in_view = false;
        when_modal("browse_folder", [&](QWidget* d) {
            QTreeView* view = tree_of(d);
            // QFileSystemModel fills a folder in the background, so the row count grows while
            // events are processed. Checking the position before all 300 rows are there could pass
            // too early.
            loaded = QTest::qWaitFor(
                [&] { return view->model()->rowCount(item_of(d, many.path())) == 300; });
            // Up and down is what scrolling decides; a deep folder may stick out sideways.
            in_view = QTest::qWaitFor([&] {
                // The rectangle is in viewport coordinates, so 0 is the upper edge of the visible
                // area. It is invalid for an item the view does not display.
                const QRect item = view->visualRect(item_of(d, preset));
                return item.isValid() && item.top() >= 0 &&
                       item.bottom() <= view->viewport()->height();
            });
            cancel_of(d)->click();
        });
        QVERIFY(!bf.Execute());
        QVERIFY(loaded);
        QVERIFY(in_view);
    }

    void ok_chooses_the_selected_folder_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("image");
        QTest::newRow("folder") << "a/b"
                                << "b" << 5;
        // The root has no last path component to use as a name, so its display name is "/" itself.
        // It also has a different image index from an ordinary folder.
        QTest::newRow("root") << "/"
                              << "/" << 4;
    }
    void ok_chooses_the_selected_folder() {
        QFETCH(QString, chosen);
        QFETCH(QString, name);
        QFETCH(int, image);
        const QString path = chosen == "/" ? chosen : tree + "/" + chosen;
        TBrowseFolder bf;
        // Neither row chooses this preselected folder, so the result can only come from the click.
        bf.Directory = tree + "/a";
        when_modal("browse_folder", [&](QWidget* d) {
            QTreeView* view = tree_of(d);
            const QModelIndex item = item_of(d, path);
            // Scrolling to an item also expands its collapsed parents. Without that "a/b" would
            // have no rectangle to click under the closed "a".
            view->scrollTo(item);
            // Clicked as the user clicks it.
            QTRY_VERIFY(view->visualRect(item).isValid());
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                              view->visualRect(item).center());
            // The selection must have reached the dialog before OK is pressed, since OK takes over
            // whatever is current at that moment.
            QTRY_COMPARE(bf.CurrentPath, path);
            QTest::mouseClick(ok_of(d), Qt::LeftButton);
        });
        QVERIFY(bf.Execute());
        // OK copies the selection into Directory; the cancelled dialogs in the other tests leave
        // it alone.
        QCOMPARE(bf.Directory, path);
        QCOMPARE(bf.CurrentPath, path);
        QCOMPARE(bf.DisplayName, name);
        QCOMPARE(bf.ImageIndex, image);
    }

    // An item without a file-system path: OK off, the synchronised extra
    // control off, the path empty; a real folder turns both on again.
    void item_without_path_disables_ok() {
        TBrowseFolder bf;
        bf.SyncCustomButton = true;
        bf.CustomButtonVisible = true;
        bf.Directory = tree + "/a";
        QStringList seen;
        bf.OnSelectionChanged = [&](TBrowseFolder*, QWidget*, const QModelIndex&,
                                    const QString& path) { seen << path; };
        when_modal("browse_folder", [&](QWidget* d) {
            auto* custom = d->findChild<QPushButton*>("custom_button");
            QVERIFY(custom && custom->isEnabled() && ok_of(d)->isEnabled());
            // Calls the selection step directly with an invalid index and an empty path, in place
            // of an item with no folder behind it. The tree's own current item does not change.
            bf.selection_changed(QModelIndex(), QString());
            QVERIFY(!ok_of(d)->isEnabled());
            QVERIFY(!custom->isEnabled() && !bf.CustomButtonEnabled());
            QVERIFY(bf.CurrentPath.isEmpty());
            // Enter does not press a disabled OK.
            QTest::keyClick(tree_of(d), Qt::Key_Return);
            QVERIFY(d->isVisible());
            select(d, tree + "/a/b");
            QVERIFY(ok_of(d)->isEnabled() && custom->isEnabled());
            // The same key that did nothing while OK was disabled now accepts the dialog, which is
            // why Execute returns true below.
            QTest::keyClick(tree_of(d), Qt::Key_Return);
        });
        QVERIFY(bf.Execute());
        QCOMPARE(bf.Directory, tree + "/a/b");
        // The preselection is the first entry, and the item without a path still raises its event,
        // with an empty string.
        QCOMPARE(seen, (QStringList{tree + "/a", QString(), tree + "/a/b"}));
    }

    void status_line_data() {
        QTest::addColumn<bool>("status_text"); // bfStatusText in Flags
        QTest::addColumn<bool>("show");
        QTest::addColumn<QString>("text"); // "-" when there is no status line
        // The leading folders, from the root down to "Program Files", are replaced by "/...", and
        // the last three names are kept whole.
        QTest::newRow("path shortened") << true << true << "/.../Common Files/System/Ole DB";
        QTest::newRow("path not shown") << true << false << "";
        // Asking for the path has no effect without bfStatusText: no label is created, which the
        // steps report as "-". With the flag but without the path, the label exists and is empty.
        QTest::newRow("no status line") << false << true << "-";
    }
    void status_line() {
        QFETCH(bool, status_text);
        QFETCH(bool, show);
        QFETCH(QString, text);
        TBrowseFolder bf;
        bf.Flags = status_text ? TBrowseInfoFlagSet{bfStatusText} : TBrowseInfoFlagSet{};
        bf.ShowPathInStatusArea = show;
        bf.Directory = tree + "/Program Files/Common Files/System/Ole DB";
        bf.Title = "Válasszon mappát";
        QString status = "?", title;
        when_modal("browse_folder", [&](QWidget* d) {
            title = d->findChild<QLabel*>("title")->text();
            status = status_of(d) ? status_of(d)->text() : "-";
            cancel_of(d)->click();
        });
        QVERIFY(!bf.Execute());
        QCOMPARE(title, QString("Válasszon mappát"));
        QCOMPARE(status, text);
    }

    // Centred on the window that was active, a quarter of its height down,
    // even where that leaves the screen.
    void placement_data() {
        QTest::addColumn<QRect>("window");
        // Leaving window frames aside, a dialog 320 wide goes to x = 100 + 200 - 160 = 140 and y =
        // 80 + 75 = 155. The odd sizes show the rounding: 401 / 2 gives 200 and 303 / 4 gives 75.
        QTest::newRow("inside") << QRect(100, 80, 401, 303);
        QTest::newRow("past the edge") << QRect(700, 500, 400, 300);
        QTest::newRow("small, odd sizes") << QRect(300, 10, 201, 99);
    }
    void placement() {
        QFETCH(QRect, window);
        QWidget foreground;
        foreground.setGeometry(window);
        foreground.show();
        foreground.activateWindow();
        // The dialog is placed over the active window, and activation arrives asynchronously, so
        // the test must wait for it before Execute.
        QVERIFY(QTest::qWaitForWindowActive(&foreground));
        TBrowseFolder bf(&foreground);
        QRect placed, expected;
        QSize size;
        when_modal("browse_folder", [&](QWidget* d) {
            const QRect f = foreground.frameGeometry();
            const QRect g = d->frameGeometry();
            size = d->size();
            placed = g;
            // Each width is halved on its own before subtracting. Halving the difference instead
            // could move the result by one pixel when a size is odd.
            expected = QRect(f.left() + f.width() / 2 - g.width() / 2, f.top() + f.height() / 4,
                             g.width(), g.height());
            QCOMPARE(d->parentWidget(), &foreground); // owned by its form
            cancel_of(d)->click();
        });
        QVERIFY(!bf.Execute());
        QCOMPARE(placed, expected);
        // This is the size without the window frame, whereas the placement above compares frame
        // rectangles.
        QCOMPARE(size, QSize(320, 305));
    }

    void custom_control_data() {
        QTest::addColumn<bool>("check_box");
        QTest::addColumn<bool>("checked_before");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("checked_after");
        QTest::newRow("push button, OK") << false << false << true << false;
        QTest::newRow("check box toggled, OK") << true << false << true << true;
        QTest::newRow("check box toggled off, OK") << true << true << true << false;
        // Cancel throws away the toggle, so checked_after equals checked_before in both Cancel
        // rows. With OK, the check box rows end up inverted.
        QTest::newRow("check box toggled, Cancel") << true << false << false << false;
        QTest::newRow("check box toggled off, Cancel") << true << true << false << true;
    }
    void custom_control() {
        QFETCH(bool, check_box);
        QFETCH(bool, checked_before);
        QFETCH(bool, confirm);
        QFETCH(bool, checked_after);
        TBrowseFolder bf;
        bf.Directory = tree + "/a";
        bf.CustomButtonVisible = true;
        bf.CustomButtonType = check_box ? btCheckBox : btPushButton;
        bf.CustomButtonChecked = checked_before;
        bf.setCustomButtonCaption("Új mappa");
        bf.setCustomButtonWidth(90);
        // The control starts disabled, so the steps have to enable it through the property before
        // their click can count.
        bf.setCustomButtonEnabled(false);
        int clicks = 0;
        bf.OnCustomButtonClick = [&](TBrowseFolder* sender, QWidget* dialog) {
            QCOMPARE(sender, &bf);
            QCOMPARE(dialog, bf.DialogHandle.data());
            ++clicks;
        };
        bool initialized_saw_control = false;
        bf.OnInitialized = [&](TBrowseFolder*, QWidget*) {
            // The control already exists when OnInitialized runs, so a handler may adjust it
            // there.
            initialized_saw_control = bf.CustomButtonHandle;
        };
        when_modal("browse_folder", [&](QWidget* d) {
            auto* control = d->findChild<QAbstractButton*>("custom_button");
            QVERIFY(control);
            QCOMPARE(control, bf.CustomButtonHandle.data());
            QCOMPARE(qobject_cast<QCheckBox*>(control) != nullptr, check_box);
            // The width is the 90 set above, while position and height are fixed. The control ends
            // at y = 270 + 23 = 293, which leaves 12 pixels below it in a dialog 305 high, the
            // same as its left margin.
            QCOMPARE(control->geometry(), QRect(12, 270, 90, 23));
            QCOMPARE(control->text(), QString("Új mappa"));
            QVERIFY(control->isVisible() && !control->isEnabled());
            // A push button is never checked, whatever CustomButtonChecked says.
            QCOMPARE(control->isChecked(), check_box && checked_before);
            // Writing the properties reaches the live control, the width excepted.
            bf.setCustomButtonEnabled(true);
            bf.setCustomButtonCaption("Másik");
            bf.setCustomButtonWidth(40);
            QVERIFY(control->isEnabled());
            QCOMPARE(control->text(), QString("Másik"));
            // The new width of 40 is stored for a later dialog, while the control on screen keeps
            // the width it was built with.
            QCOMPARE(control->width(), 90);
            // On a check box this click both raises the click event and toggles the mark, which
            // the property takes over only if OK follows.
            QTest::mouseClick(control, Qt::LeftButton);
            QCOMPARE(clicks, 1);
            QCOMPARE(bf.CustomButtonChecked, checked_before); // read back on OK only
            QVERIFY(d->isVisible());
            QTest::mouseClick(confirm ? ok_of(d) : cancel_of(d), Qt::LeftButton);
        });
        QCOMPARE(bf.Execute(), confirm);
        QVERIFY(initialized_saw_control);
        QCOMPARE(clicks, 1);
        QCOMPARE(bf.CustomButtonChecked, checked_after);
        QVERIFY(!bf.CustomButtonHandle);
        // With the control gone, writing the properties only stores them.
        bf.setCustomButtonEnabled(false);
        QVERIFY(!bf.CustomButtonEnabled());
    }

    void no_control_without_visible() {
        TBrowseFolder bf;
        bf.Directory = tree;
        // Starts as true so that the test fails if the steps never run.
        bool found = true;
        when_modal("browse_folder", [&](QWidget* d) {
            found = d->findChild<QAbstractButton*>("custom_button") != nullptr;
            cancel_of(d)->click();
        });
        QVERIFY(!bf.Execute());
        QVERIFY(!found);
        QVERIFY(!bf.CustomButtonHandle);
    }
};

QTEST_MAIN(TestBrowseFolder)
#include "test_browse_folder.moc"
