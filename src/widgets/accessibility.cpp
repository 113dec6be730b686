// SPDX-License-Identifier: GPL-3.0-or-later
#include "accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QDialog>
#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <utility>

namespace {

// A picture the form keeps but never shows, such as the ticks a list draws.
bool is_hidden_picture(const QObject* object) {
    const auto* label = qobject_cast<const QLabel*>(object);
    // isHidden() and not !isVisible(): a label on a form that is itself not shown yet is invisible
    // but not hidden, and must stay in the tree. An object that is no label, or null, gives false.
    return label && label->isHidden() && label->text().isEmpty() && !label->pixmap().isNull();
}

// A form without the pictures it keeps hidden.
class FormAccessible : public QAccessibleWidget {
public:
    explicit FormAccessible(QWidget* form) : QAccessibleWidget(form, QAccessible::Dialog) {}

    // Count, child and index all go through shown_children(), so their numbers agree: with A, a
    // hidden picture and B, the count is 2 and B has index 1.
    int childCount() const override { return int(shown_children().size()); }

    QAccessibleInterface* child(int index) const override {
        const QList<QAccessibleInterface*> children = shown_children();
        return index >= 0 && index < children.size() ? children.at(index) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        return int(shown_children().indexOf(const_cast<QAccessibleInterface*>(child)));
    }

private:
    QList<QAccessibleInterface*> shown_children() const {
        QList<QAccessibleInterface*> children;
        // The base class is named explicitly; the plain call would reach the override above and
        // recurse without end.
        for (int i = 0; i < QAccessibleWidget::childCount(); ++i) {
            QAccessibleInterface* c = QAccessibleWidget::child(i);
            if (c && !is_hidden_picture(c->object())) children.append(c);
        }
        return children;
    }
};

// A link label (TURLLabel): a link that its action opens, exactly as a click
// does. It stays out of the Tab order, as it is for sighted users. The label
// installs these interfaces, so they know it only by its class name and its
// invokable open_url.
class LinkAccessible : public QAccessibleWidget {
public:
    explicit LinkAccessible(QLabel* label) : QAccessibleWidget(label, QAccessible::Link) {}

    QString text(QAccessible::Text t) const override {
        QString s = QAccessibleWidget::text(t);
        // A name given to the widget wins; the label's visible text stands in only for an empty
        // Name, not for descriptions or other texts.
        if (s.isEmpty() && t == QAccessible::Name) s = label()->text();
        return s;
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.linked = true;
        return s;
    }

    QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString& name) override {
        // Called by name, so renaming open_url or making it not invokable breaks this at run time,
        // not when compiling.
        if (name == pressAction()) QMetaObject::invokeMethod(label(), "open_url");
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QLabel* label() const { return static_cast<QLabel*>(widget()); }
};

// Kept on the list: its ticks, and the interfaces of its lines, which are no
// objects of their own and so are made, numbered and dropped here.
class TickLines : public QObject {
public:
    // The list is the parent and so owns this object; interfaces that outlive it see their
    // QPointer turn null.
    TickLines(QListWidget* list, bkt::Ticks ticks) : QObject(list), FList(list), FTicks(ticks) {
        setObjectName(QStringLiteral("bkt_tick_lines"));
        // Lines that come, go or move take their numbers with them.
        QAbstractItemModel* model = list->model();
        // An interface keeps the row it was made with. After an insertion at row 0, the one made
        // for row 3 would speak for the line now at row 4, so every change of order drops them all
        // and they are made again on demand.
        connect(model, &QAbstractItemModel::rowsInserted, this, &TickLines::forget);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &TickLines::forget);
        connect(model, &QAbstractItemModel::rowsMoved, this, &TickLines::forget);
        connect(model, &QAbstractItemModel::modelReset, this, &TickLines::forget);
        connect(model, &QAbstractItemModel::layoutChanged, this, &TickLines::forget);
    }
    // The lines' interfaces belong to no QObject whose end would remove them from Qt's registry,
    // so they are dropped here.
    ~TickLines() override { forget(); }

    QListWidget* list() const { return FList; }
    // Without a callback every line counts as unticked, and flip does nothing.
    bool ticked(int line) const { return FTicks.ticked && FTicks.ticked(line); }
    void flip(int line) {
        if (FTicks.flip) FTicks.flip(line);
    }

    QAccessibleInterface* line(int row);

    void forget() {
        for (QAccessible::Id id : std::as_const(FLines))
            QAccessible::deleteAccessibleInterface(id);
        FLines.clear();
    }

private:
    QListWidget* FList;
    bkt::Ticks FTicks;
    // Row to registered id, filled by line() as rows are asked for. Qt's registry owns the
    // interfaces, so they are removed by id and not deleted directly.
    QHash<int, QAccessible::Id> FLines;
};

TickLines* tick_lines_of(const QObject* list) {
    // TickLines has no Q_OBJECT, so the type alone does not single it out among the list's
    // children; the object name does and must match the one set in the constructor. Null means
    // that the list has no ticks.
    return list->findChild<TickLines*>(QStringLiteral("bkt_tick_lines"),
                                       Qt::FindDirectChildrenOnly);
}

// One line of a tick list: a check box named by the line, selected with the
// line, and whose action flips its tick.
class TickLineAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    TickLineAccessible(TickLines* lines, int row) : FLines(lines), FRow(row) {}

    // A reader may hold this interface after the list is gone or has shrunk, so the methods that
    // touch the item ask here first.
    bool isValid() const override { return FLines && FRow < FLines->list()->count(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        return isValid() ? list()->window()->windowHandle() : nullptr;
    }

    QAccessibleInterface* parent() const override {
        return FLines ? QAccessible::queryAccessibleInterface(list()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name && isValid() ? list()->item(FRow)->text() : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (!isValid() || !list()->isVisible()) return {};
        const QRect r = list()->visualItemRect(list()->item(FRow));
        // Item rectangles are relative to the viewport: a line at (0, 40) in a viewport at (300,
        // 100) on the screen is reported at (300, 140).
        return {list()->viewport()->mapToGlobal(r.topLeft()), r.size()};
    }

    // Qt 6.4 does not pass "checkable" on to AT-SPI, so a list item would
    // read its tick only while ticked; a check box always reads it.
    QAccessible::Role role() const override { return QAccessible::CheckBox; }

    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        const QListWidget* l = list();
        s.focusable = true;
        s.selectable = true;
        s.checkable = true;
        // The tick is asked of the callback each time and not stored here, so it cannot go stale.
        s.checked = FLines->ticked(FRow);
        s.selected = l->item(FRow)->isSelected();
        s.focused = l->hasFocus() && l->currentRow() == FRow;
        s.disabled = !l->isEnabled();
        // Invisible means the whole list is hidden; offscreen means the list shows but this line
        // is scrolled out of its viewport.
        if (!l->isVisible())
            s.invisible = true;
        else if (!l->viewport()->rect().intersects(l->visualItemRect(l->item(FRow))))
            s.offscreen = true;
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType t) override {
        // The cast matters: with two base classes the action part lies at another address than
        // this, and a void pointer cannot be adjusted later.
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                 : nullptr;
    }

    QStringList actionNames() const override { return {toggleAction()}; }
    void doAction(const QString& name) override {
        // This only calls the callback; the change is announced by tick_changed.
        if (name == toggleAction() && isValid()) FLines->flip(FRow);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    int row() const { return FRow; }
    const TickLines* lines() const { return FLines; }

private:
    QListWidget* list() const { return FLines->list(); }

    QPointer<TickLines> FLines;
    int FRow;
};

// Gives the row's interface, making and registering it on first request; later requests get the
// same one until forget() runs. Rows outside the list give null.
QAccessibleInterface* TickLines::line(int row) {
    if (row < 0 || row >= FList->count()) return nullptr;
    auto known = FLines.constFind(row);
    if (known != FLines.constEnd()) return QAccessible::accessibleInterface(known.value());
    auto* iface = new TickLineAccessible(this, row);
    // Registering hands the interface over to Qt, which deletes it when forget() passes back the
    // id.
    FLines.insert(row, QAccessible::registerAccessibleInterface(iface));
    return iface;
}

// The list itself: its lines are its children, and nothing else is.
class TickListAccessible : public QAccessibleWidget {
public:
    TickListAccessible(QListWidget* list, TickLines* lines)
        : QAccessibleWidget(list, QAccessible::List), FLines(lines) {}

    int childCount() const override { return FLines ? FLines->list()->count() : 0; }
    QAccessibleInterface* child(int index) const override {
        return FLines ? FLines->line(index) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto* line = dynamic_cast<const TickLineAccessible*>(child);
        // The comparison keeps out lines of another tick list, whose row numbers would look valid
        // here. A null or foreign child gives -1.
        return line && FLines && line->lines() == FLines ? line->row() : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        if (!FLines) return nullptr;
        const QListWidget* l = FLines->list();
        // indexAt expects viewport coordinates, so the screen point is mapped first; a point below
        // the last line gives an invalid index and null.
        const QModelIndex at = l->indexAt(l->viewport()->mapFromGlobal(QPoint(x, y)));
        return at.isValid() ? FLines->line(at.row()) : nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        // While the list has the keyboard focus, its current line is reported as the focused
        // child. Without a current line the base class answers.
        if (FLines && FLines->list()->hasFocus() && FLines->list()->currentRow() >= 0)
            return FLines->line(FLines->list()->currentRow());
        return QAccessibleWidget::focusChild();
    }

private:
    QPointer<TickLines> FLines;
};

// Qt calls this with the object's class name and then with those of its base classes, so a form
// derived from QDialog is caught under "QDialog". Null lets Qt carry on to its own interfaces.
QAccessibleInterface* bokarti_interfaces(const QString& key, QObject* object) {
    if (key == QLatin1String("TURLLabel")) return new LinkAccessible(static_cast<QLabel*>(object));
    if (key == QLatin1String("QListWidget")) {
        if (TickLines* lines = tick_lines_of(object))
            return new TickListAccessible(static_cast<QListWidget*>(object), lines);
        // A list without ticks keeps Qt's usual interface.
        return nullptr;
    }
    if (key == QLatin1String("QDialog")) return new FormAccessible(static_cast<QWidget*>(object));
    if (key == QLatin1String("QFrame")) {
        auto* frame = static_cast<QFrame*>(object);
        // Only frames drawn as a line become separators; boxes and panels fall through.
        if (frame->frameShape() == QFrame::HLine || frame->frameShape() == QFrame::VLine)
            return new QAccessibleWidget(frame, QAccessible::Separator);
    }
    return nullptr;
}

} // namespace

namespace bkt {

void install_accessibility() {
    static bool installed = false;
    // A second installation would put the same factory in Qt's list twice; expose_ticks comes
    // through here for every list.
    if (installed) return;
    installed = true;
    QAccessible::installFactory(bokarti_interfaces);
}

void expose_ticks(QListWidget* list, Ticks ticks) {
    install_accessibility();
    delete tick_lines_of(list);
    // The list owns the new object. It must exist before the query below, because the factory
    // looks for it to choose the interface.
    new TickLines(list, std::move(ticks));
    // Asked before the lines were known, the list got Qt's own interface.
    QAccessibleInterface* known = QAccessible::queryAccessibleInterface(list);
    // With Qt's own interface dropped, the next query runs the factory again, which now finds the
    // ticks.
    if (known && !dynamic_cast<TickListAccessible*>(known))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(known));
}

void tick_changed(QListWidget* list, int line) {
    // With no assistive program listening, no line interfaces are made just to announce a change.
    if (!QAccessible::isActive()) return;
    TickLines* lines = tick_lines_of(list);
    QAccessibleInterface* iface = lines ? lines->line(line) : nullptr;
    if (!iface) return;
    QAccessible::State changed;
    // This marks which state changed, not its new value, so it is true for a tick removed as well.
    // The new value is read through state(), so the caller must update its tick before calling.
    changed.checked = true;
    QAccessibleStateChangeEvent event(iface, changed);
    QAccessible::updateAccessibility(&event);
}

} // namespace bkt
