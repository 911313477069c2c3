#include "TreeFind.h"

#include "Widgets.h"
#include "tree/FindText.h"

#include <QAccessible>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTreeWidget>

namespace tavorin {

TreeFind::TreeFind(QTreeWidget* tree, QWidget* parent) : QLineEdit(parent), m_tree(tree) {
    setObjectName(QStringLiteral("Suche"));
    setAccessibleName(QStringLiteral("Suche"));
    setReadOnly(true);
    setFocusPolicy(Qt::NoFocus); // the keys come through the tree, which keeps the focus
    hide();
}

bool TreeFind::Key(const QKeyEvent& key) {
    const bool finding = Finding();
    if (key.key() == Qt::Key_Escape) {
        if (finding)
            End();
        return finding;
    }
    if (key.key() == Qt::Key_Backspace) {
        if (finding)
            Find(m_typed.chopped(1));
        return finding;
    }
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString typed = key.text();
    if (typed.isEmpty() || !typed.front().isPrint())
        return false;
    if (typed.front().isSpace() && !finding)
        return false; // a blank on its own starts the selected entry
    Find(m_typed + typed);
    return true;
}

void TreeFind::Find(const QString& typed) {
    if (typed.isEmpty()) {
        End();
        return;
    }
    const bool starting = !Finding();
    m_typed = typed;
    show();
    if (m_folders.empty()) {
        if (m_makeRows)
            m_makeRows();
        m_folders.resize(static_cast<size_t>(m_tree->topLevelItemCount()));
        for (size_t f = 0; f < m_folders.size(); ++f) {
            Folder& folder = m_folders[f];
            folder.item = m_tree->topLevelItem(static_cast<int>(f));
            folder.foldedCaption = FoldForFind(folder.item->text(0));
            const int count = folder.item->childCount();
            folder.folded.reserve(static_cast<size_t>(count));
            for (int e = 0; e < count; ++e)
                folder.folded.push_back(FoldForFind(folder.item->child(e)->text(0)));
            folder.entryHidden.assign(folder.folded.size(), false);
        }
    }
    if (starting) {
        // The column's width is fitted after every stroke; measured on the rows in view alone,
        // as a short list of found rows allows, it costs far less than with a thousand more.
        m_precisionBefore = m_tree->header()->resizeContentsPrecision();
        m_tree->header()->setResizeContentsPrecision(0);
        m_selectedBefore = SelectedRow(*m_tree);
        for (Folder& folder : m_folders)
            folder.expandedBefore = folder.item->isExpanded();
    }

    // Rows are hidden by their numbers: the item's own way looks each one up in its folder.
    const QString folded = FoldForFind(typed);
    const QAbstractItemModel* model = m_tree->model();
    QTreeWidgetItem* first = nullptr;
    QTreeWidgetItem* firstFolder = nullptr; // found by its caption, with no entries
    for (size_t f = 0; f < m_folders.size(); ++f) {
        Folder& folder = m_folders[f];
        const QModelIndex parent = model->index(static_cast<int>(f), 0);
        // A folder found by its caption shows all its entries.
        const bool folderFound = CaptionFound(folder.foldedCaption, folded);
        std::vector<char> found(folder.folded.size());
        bool any = folderFound;
        for (size_t e = 0; e < folder.folded.size(); ++e) {
            found[e] = folderFound || CaptionFound(folder.folded[e], folded);
            any = any || found[e];
        }
        if (folderFound && found.empty() && !firstFolder)
            firstFolder = folder.item;
        // The rows of a hidden folder are out of sight whatever their state: left as they are.
        for (size_t e = 0; any && e < found.size(); ++e) {
            if (found[e] && !first)
                first = folder.item->child(static_cast<int>(e));
            if (folder.entryHidden[e] == static_cast<bool>(found[e])) {
                folder.entryHidden[e] = !found[e];
                m_tree->setRowHidden(static_cast<int>(e), parent, !found[e]);
            }
        }
        if (folder.hidden == any) {
            folder.hidden = !any;
            m_tree->setRowHidden(static_cast<int>(f), QModelIndex(), !any);
        }
        if (any && !folder.item->isExpanded())
            folder.item->setExpanded(true);
    }
    if (!first)
        first = firstFolder;
    setText(first ? typed : typed + QStringLiteral(" – Nichts gefunden"));
    if (first) {
        m_tree->setCurrentItem(first);
        m_tree->scrollToItem(first);
    } else {
        m_tree->setCurrentItem(nullptr); // Enter starts nothing
    }
    SayNothingFound(!first);
}

// A screen reader hears it from the tree, which keeps the focus: with no row left to be on,
// the tree itself is what the focus is on, and its description says why.
void TreeFind::SayNothingFound(bool nothing) {
    const QString said = nothing ? QStringLiteral("Nichts gefunden") : QString();
    if (m_tree->accessibleDescription() == said)
        return;
    m_tree->setAccessibleDescription(said);
    if (nothing && QAccessible::isActive() && m_tree->hasFocus()) {
        QAccessibleEvent focus(m_tree, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
}

void TreeFind::End(QTreeWidgetItem* keep) {
    if (!Finding())
        return;
    m_typed.clear();
    clear();
    hide();
    SayNothingFound(false);
    m_tree->header()->setResizeContentsPrecision(m_precisionBefore);
    const QAbstractItemModel* model = m_tree->model();
    for (size_t f = 0; f < m_folders.size(); ++f) {
        Folder& folder = m_folders[f];
        const QModelIndex parent = model->index(static_cast<int>(f), 0);
        for (size_t e = 0; e < folder.entryHidden.size(); ++e)
            if (folder.entryHidden[e]) {
                folder.entryHidden[e] = false;
                m_tree->setRowHidden(static_cast<int>(e), parent, false);
            }
        if (folder.hidden) {
            folder.hidden = false;
            m_tree->setRowHidden(static_cast<int>(f), QModelIndex(), false);
        }
        if (folder.item->isExpanded() != folder.expandedBefore)
            folder.item->setExpanded(folder.expandedBefore);
    }
    QTreeWidgetItem* const selected = keep ? keep : m_selectedBefore;
    m_tree->setCurrentItem(selected);
    if (selected)
        m_tree->scrollToItem(selected); // opens its folder
}

void TreeFind::Forget() {
    if (Finding())
        m_tree->header()->setResizeContentsPrecision(m_precisionBefore);
    m_typed.clear();
    clear();
    hide();
    SayNothingFound(false);
    m_folders.clear();
    m_selectedBefore = nullptr;
}

} // namespace tavorin
