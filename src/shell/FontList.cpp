#include "shell/FontList.h"

#include <QFontDatabase>
#include <QRegularExpression>

#include <fontconfig/fontconfig.h>

#include <memory>

namespace licytex {

namespace {

struct TPatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};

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

// The families the system's font configuration puts in the place of a name with a strong binding
// (such as "Arial" → "Liberation Sans"), best first; the weakly bound general fallbacks that every
// unknown name also gets are left out.
QStringList RegisteredSubstitutes(const QString& name)
{
    const std::unique_ptr<FcPattern, TPatternDeleter> pattern(FcPatternCreate());
    const QByteArray family = name.toUtf8();
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.constData()));
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);

    QStringList substitutes;
    FcValue value;
    FcValueBinding binding;
    for (int i = 1; FcPatternGetWithBinding(pattern.get(), FC_FAMILY, i, &value, &binding) == FcResultMatch; ++i)
        if (binding != FcValueBindingWeak && value.type == FcTypeString)
            substitutes.append(QString::fromUtf8(reinterpret_cast<const char*>(value.u.s)));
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
