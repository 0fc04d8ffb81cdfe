#pragma once

#include "texts/LoadLanguageTexts.h"
#include "texts/TextTarget.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <utility>

// Windows that keep the texts set on them (captions, tool tips and lists by
// control and index) and a journal of the operations in order; hooks let a
// test look at the text tables when a window loads or a text is set.
class FakeWindow : public texts::TextTarget
{
public:
    using Journal = std::function<void(const QString &entry)>;

    FakeWindow(QString name, Journal journal) : m_name(std::move(name)), m_journal(std::move(journal)) {}

    static QString key(const QString &control, int index)
    {
        return index == texts::kNoIndex ? control : QStringLiteral("%1(%2)").arg(control).arg(index);
    }

    void setCaption(const QString &control, int index, const QString &text) override
    {
        captions[key(control, index)] = text;
        log(QStringLiteral("caption"), key(control, index));
    }
    void setToolTip(const QString &control, int index, const QString &text) override
    {
        toolTips[key(control, index)] = text;
        log(QStringLiteral("toolTip"), key(control, index));
    }
    void setTabCaption(const QString &control, int tab, const QString &text) override
    {
        const QString key = QStringLiteral("%1.tab%2").arg(control).arg(tab);
        captions[key] = text;
        log(QStringLiteral("tab"), key);
    }
    void setPanelToolTip(const QString &control, int panel, const QString &text) override
    {
        const QString key = QStringLiteral("%1.panel%2").arg(control).arg(panel);
        toolTips[key] = text;
        log(QStringLiteral("panel"), key);
    }
    void clearList(const QString &control, int index) override
    {
        lists[key(control, index)].clear();
        log(QStringLiteral("clear"), key(control, index));
    }
    // Replaces an existing item, appends at the end; an item further out is
    // an error of the caller, as with the real list control.
    void setListItem(const QString &control, int index, int item, const QString &text) override
    {
        QStringList &list = lists[key(control, index)];
        if (item < list.size())
            list[item] = text;
        else if (item == list.size())
            list.append(text);
        else
            ++listErrors;
        log(QStringLiteral("item"), key(control, index));
    }
    void setText(const QString &control, const QString &text) override
    {
        this->texts[control] = text;
        log(QStringLiteral("text"), control);
    }

    QMap<QString, QString> captions;
    QMap<QString, QString> toolTips;
    QMap<QString, QStringList> lists;
    QMap<QString, QString> texts;
    int listErrors = 0;

private:
    void log(const QString &operation, const QString &what) { m_journal(QStringLiteral("%1 %2 %3").arg(m_name, operation, what)); }

    QString m_name;
    Journal m_journal;
};

class FakeWindows : public texts::WindowTexts
{
public:
    // Windows this process has; window() of another name gives nullptr.
    explicit FakeWindows(QStringList names = {QStringLiteral("fMain"), QStringLiteral("fStatus"),
                                              QStringLiteral("fGeraeteauswahl"), QStringLiteral("fAbout"),
                                              QStringLiteral("fDruckmenue")})
    {
        for (const QString &name : names)
            m_windows.emplace(name, std::make_unique<FakeWindow>(name, [this](const QString &entry) {
                                  journal << entry;
                                  if (onOperation)
                                      onOperation(entry);
                              }));
    }

    texts::TextTarget *window(const QString &name) override
    {
        const auto found = m_windows.find(name);
        if (found == m_windows.end())
            return nullptr;
        if (onFirstUse && !loaded.contains(name))
            onFirstUse(name);
        loaded << name;
        return found->second.get();
    }

    FakeWindow &operator[](const QString &name) { return *m_windows.at(name); }

    // Builds every window with its German design texts; clears the journal.
    void design()
    {
        for (auto &[name, window] : m_windows)
            texts::ApplyDesignTexts(name, *window);
        journal.clear();
    }

    QStringList journal;
    QStringList loaded;
    std::function<void(const QString &)> onFirstUse;  // a window's load handler
    std::function<void(const QString &)> onOperation; // after each text operation

private:
    std::map<QString, std::unique_ptr<FakeWindow>> m_windows;
};
