#pragma once
// Type to find: letters typed in the tree go into this line above it, and the tree shows only
// the entries whose caption holds the text, and all entries of a folder whose caption holds it,
// in opened folders, the first one selected. When nothing holds it, the line and the tree's
// description for screen readers say so. Esc or deleting the last letter brings the whole tree
// back as it was.
#include <QLineEdit>
#include <QString>
#include <functional>
#include <vector>

class QKeyEvent;
class QTreeWidget;
class QTreeWidgetItem;

namespace tavorin {

class TreeFind : public QLineEdit {
public:
    TreeFind(QTreeWidget* tree, QWidget* parent);

    // A key pressed in the tree. True when it was the find's: a printable character (a blank
    // only after the first one), Backspace or Esc while there is a text.
    bool Key(const QKeyEvent& key);
    // Whether there is a find text.
    bool Finding() const { return !m_typed.isEmpty(); }
    // Ends the find: the whole tree, its folders and selection as before the first letter; or
    // with `keep` selected (and its folder opened), when it is given.
    void End(QTreeWidgetItem* keep = nullptr);
    // The tree's items were rebuilt: forgets them and the text, shows nothing.
    void Forget();
    // Called before the first letter of a find takes the tree's rows: rows made only when
    // their folder opens are made there.
    void BeforeFirstLetter(std::function<void()> makeRows) { m_makeRows = std::move(makeRows); }

private:
    void Find(const QString& typed);
    void SayNothingFound(bool nothing);

    struct Folder {
        QTreeWidgetItem* item = nullptr;
        QString foldedCaption;
        std::vector<QString> folded;   // the entries' captions, folded
        std::vector<bool> entryHidden; // rows hidden by the find
        bool hidden = false;
        bool expandedBefore = false;
    };
    QTreeWidget* m_tree;
    QString m_typed; // the find text; the line may say more
    std::function<void()> m_makeRows;
    std::vector<Folder> m_folders; // taken at the first letter after a load
    QTreeWidgetItem* m_selectedBefore = nullptr;
    int m_precisionBefore = 0;
};

} // namespace tavorin
