#pragma once

#include <QFont>
#include <QHash>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace reportengine {

// What a printing or export run works out once per text and font (its glyphs, its encoding): a
// report repeats the same dates, names and figures on every page. Long texts are worked out each
// time, and a font's texts are forgotten when there are very many.
template <typename Value>
class TextsPerFont {
public:
    // The value for `text` in `font`; `make(text, font)` gives it (a std::optional<Value>) when
    // it is not known yet. nullptr when `make` gives none.
    template <typename Make>
    const Value* find(const QString& text, const QFont& font, Make make) {
        if (text.size() > kLongestRemembered) {
            std::optional<Value> value = make(text, font);
            if (!value) return nullptr;
            m_unremembered = std::move(*value);
            return &m_unremembered;
        }
        QHash<QString, Value>& texts = forFont(font);
        auto it = texts.constFind(text);
        if (it == texts.cend()) {
            std::optional<Value> value = make(text, font);
            if (!value) return nullptr;
            if (texts.size() >= kRememberedPerFont) texts.clear();
            it = texts.insert(text, std::move(*value));
        }
        return &*it;
    }

private:
    static constexpr qsizetype kLongestRemembered = 200;
    static constexpr qsizetype kRememberedPerFont = 20000;

    struct PerFont {
        QFont font;
        QHash<QString, Value> texts;
    };

    // Most texts of a run share the font object of the one before, so that is looked at first.
    QHash<QString, Value>& forFont(const QFont& font) {
        if (m_last && font.isCopyOf(m_last->font)) return m_last->texts;
        for (const auto& known : m_fonts) {
            if (font.isCopyOf(known->font) || font == known->font) {
                m_last = known.get();
                return m_last->texts;
            }
        }
        m_fonts.push_back(std::make_unique<PerFont>(PerFont{font, {}}));
        m_last = m_fonts.back().get();
        return m_last->texts;
    }

    std::vector<std::unique_ptr<PerFont>> m_fonts;
    PerFont* m_last = nullptr;
    Value m_unremembered{};
};

}  // namespace reportengine
