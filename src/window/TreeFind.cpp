#include "TreeFind.h"

#include "tree/FindText.h"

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
    const bool finding = !text().isEmpty();
    if (key.key() == Qt::Key_Escape) {
        if (finding)
            End();
        return finding;
    }
    if (key.key() == Qt::Key_Backspace) {
        if (finding)
            Find(text().chopped(1));
        return finding;
    }
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString typed = key.text();
    if (typed.isEmpty() || !typed.front().isPrint())
        return false;
    if (typed.front().isSpace() && !finding)
        return false; // a blank on its own starts the selected entry
    Find(text() + typed);
    return true;
}

void TreeFind::Find(const QString& typed) {
    if (typed.isEmpty()) {
        End();
        return;
    }
    const bool starting = text().isEmpty();
    setText(typed);
    show();
    if (m_folders.empty()) {
        if (m_makeRows)
            m_makeRows();
        m_folders.resize(static_cast<size_t>(m_tree->topLevelItemCount()));
        for (size_t f = 0; f < m_folders.size(); ++f) {
            Folder& folder = m_folders[f];
            folder.item = m_tree->topLevelItem(static_cast<int>(f));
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
        m_selectedBefore = m_tree->currentItem();
        for (Folder& folder : m_folders)
            folder.expandedBefore = folder.item->isExpanded();
    }

    // Rows are hidden by their numbers: the item's own way looks each one up in its folder.
    const QString folded = FoldForFind(typed);
    const QAbstractItemModel* model = m_tree->model();
    QTreeWidgetItem* first = nullptr;
    for (size_t f = 0; f < m_folders.size(); ++f) {
        Folder& folder = m_folders[f];
        const QModelIndex parent = model->index(static_cast<int>(f), 0);
        std::vector<char> found(folder.folded.size());
        bool any = false;
        for (size_t e = 0; e < folder.folded.size(); ++e) {
            found[e] = CaptionFound(folder.folded[e], folded);
            any = any || found[e];
        }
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
    if (first) {
        m_tree->setCurrentItem(first);
        m_tree->scrollToItem(first);
    } else {
        m_tree->setCurrentItem(nullptr); // Enter starts nothing
    }
}

void TreeFind::End() {
    if (text().isEmpty())
        return;
    clear();
    hide();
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
    m_tree->setCurrentItem(m_selectedBefore);
    if (m_selectedBefore)
        m_tree->scrollToItem(m_selectedBefore);
}

void TreeFind::Forget() {
    if (!text().isEmpty())
        m_tree->header()->setResizeContentsPrecision(m_precisionBefore);
    clear();
    hide();
    m_folders.clear();
    m_selectedBefore = nullptr;
}

} // namespace tavorin
