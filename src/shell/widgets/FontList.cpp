#include "shell/widgets/FontList.h"

#include "engine/text/FontLookup.h"

#include <QFontDatabase>
#include <QRegularExpression>

namespace licytex {

namespace {

// The font database tells families that several foundries make apart as "Family [foundry]";
// the list, and the text renderer that gets its names, want the family alone.
QStringList InstalledFamilies()
{
    static const QRegularExpression foundry(QStringLiteral("\\s*\\[[^\\]]*\\]$"));
    QStringList families;
    for (QString family : QFontDatabase::families()) {
        family.remove(foundry);
        if (!families.contains(family))
            families.append(family);
    }
    return families;
}

QStringList RegisteredSubstitutes(const QString& name)
{
    QStringList substitutes;
    for (const std::string& family : StronglyBoundSubstitutes(name.toStdString()))
        substitutes.append(QString::fromStdString(family));
    return substitutes;
}

}  // namespace

TFontList::TFontList(QWidget* parent) : QComboBox(parent)
{
    for (const QString& family : InstalledFamilies()) {
        addItem(family);
        // A symbol font would draw its own name as pictures; it keeps the list's font to stay readable.
        if (!QFontDatabase::writingSystems(family).contains(QFontDatabase::Symbol)) {
            QFont own;  // only the family is set, so the size follows the list's font
            own.setFamilies({family});
            setItemData(count() - 1, own, Qt::FontRole);
        }
    }
}

void TFontList::SelectFont(const QString& name)
{
    const int index = IndexOf(name);
    setCurrentIndex(index >= 0 ? index : SubstituteIndex(name));
}

int TFontList::SubstituteIndex(const QString& name) const
{
    for (const QString& substitute : RegisteredSubstitutes(name))
        if (const int index = IndexOf(substitute); index >= 0)
            return index;
    return -1;
}

}  // namespace licytex
