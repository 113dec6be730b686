// SPDX-License-Identifier: GPL-3.0-or-later
// A folder picker component: holds the dialog's settings, opens a modal
// folder tree over the file system and reports what the user chose.
//
// Window handles are widgets here: DialogHandle is the dialog and
// CustomButtonHandle the extra control, both weak pointers, so they read as
// null once the dialog has gone. The ItemIDList of OnSelectionChanged is the
// tree's index of the new selection, valid only during the call (invalid when
// nothing is selected).
#pragma once

#include <QAbstractButton>
#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <initializer_list>

class QDialog;
class QLabel;
class QPushButton;

enum TBrowseInfoFlags : std::uint8_t {
    bfFileSysDirsOnly,
    bfDontGoBelowDomain,
    bfStatusText,
    bfFileSysAncestors,
    bfBrowseForComputer,
    bfBrowseForPrinter,
};

// A set of TBrowseInfoFlags in one byte: bit n is the member with ordinal n.
class TBrowseInfoFlagSet {
public:
    constexpr TBrowseInfoFlagSet() = default;
    constexpr TBrowseInfoFlagSet(std::initializer_list<TBrowseInfoFlags> members) {
        for (TBrowseInfoFlags m : members)
            FBits = static_cast<std::uint8_t>(FBits | (1u << m));
    }
    constexpr bool contains(TBrowseInfoFlags member) const { return FBits & (1u << member); }
    constexpr std::uint8_t bits() const { return FBits; }
    constexpr bool operator==(const TBrowseInfoFlagSet&) const = default;

private:
    std::uint8_t FBits = 0;
};

enum TSHFolders : std::uint8_t {
    foDesktop,
    foDesktopExpanded,
    foPrograms,
    foControlPanel,
    foPrinters,
    foPersonal,
    foFavorites,
    foStartup,
    foRecent,
    foSendto,
    foRecycleBin,
    foStartMenu,
    foDesktopDirectory,
    foMyComputer,
    foNetwork,
    foNetworkNeighborhood,
    foFonts,
    foTemplates,
};

enum TCustomButtonType : std::uint8_t { btPushButton, btCheckBox };

class TBrowseFolder;

using TBrowserInitializedEvent = std::function<void(TBrowseFolder* Sender, QWidget* DialogHandle)>;
using TSelectionChangedEvent =
    std::function<void(TBrowseFolder* Sender, QWidget* DialogHandle, const QModelIndex& ItemIDList,
                       const QString& Directory)>;
using TCustomButtonClickEvent = std::function<void(TBrowseFolder* Sender, QWidget* DialogHandle)>;

namespace bkt {

// The folder at the top of the tree for a root setting: the user's folder of
// that kind where the system has one and it exists, else the whole tree ("/",
// or the computer's drives on Windows, "").
QString root_folder_path(TSHFolders root);

} // namespace bkt

class TBrowseFolder : public QObject {
    Q_OBJECT
public:
    explicit TBrowseFolder(QObject* owner = nullptr);

    QString Directory;
    QString Title;
    TBrowseInfoFlagSet Flags{bfFileSysDirsOnly, bfStatusText};
    bool ShowPathInStatusArea = false;
    TSHFolders RootFolder = foDesktopExpanded;
    bool CustomButtonVisible = false;
    bool CustomButtonEnabled() const { return FCustomButtonEnabled; }
    void setCustomButtonEnabled(bool enabled);
    QString CustomButtonCaption() const { return FCustomButtonCaption; }
    void setCustomButtonCaption(const QString& caption);
    int CustomButtonWidth() const { return FCustomButtonWidth; }
    void setCustomButtonWidth(int width);
    TCustomButtonType CustomButtonType = btPushButton;
    bool CustomButtonChecked = false;
    bool SyncCustomButton = false;
    TBrowserInitializedEvent OnInitialized;
    TSelectionChangedEvent OnSelectionChanged;
    TCustomButtonClickEvent OnCustomButtonClick;

    // Not published.
    QPointer<QWidget> DialogHandle;
    QPointer<QAbstractButton> CustomButtonHandle;
    QString DisplayName;
    // The icon kind of the chosen folder as Qt's file icon provider counts
    // them: Drive (4) for the file system's root, Folder (5) otherwise.
    int ImageIndex = 0;
    QString CurrentPath;

    // Shows the dialog modally; true when the user chose a folder with OK.
    bool Execute();

    // The dialog's answer to a new selection: `item` is the tree's index and
    // `path` its file-system path, empty when it has none.
    void selection_changed(const QModelIndex& item, const QString& path);

private:
    void initialized(QDialog* dialog, QWidget* foreground);
    void create_custom_button(QDialog* dialog);

    bool FCustomButtonEnabled = true;
    QString FCustomButtonCaption;
    int FCustomButtonWidth = 75;
    QPointer<QPushButton> FOk;
    QPointer<QLabel> FStatus;
};
