#pragma once
// OperatorUi for tests: answers the questions the test scripted, in order, and records
// everything that was asked or shown. A question that nobody scripted, or a scripted
// answer that nobody asked for, fails the test.
#include "OperatorUi.h"
#include "StoredPassword.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <utility>
#include <optional>
#include <vector>

class ScriptedOperatorUi final : public OperatorUi {
public:
    enum class Kind {
        MessageBox,
        Password,
        HandEntry,
        Batch,
        Quantity,
        Correction,
        Connect,
        Admin,
        IpSettings,
    };

    struct Question {
        Kind kind;
        QString text;     // box text or prompt text
        QString caption;
        int type = 0;
    };
    struct Notice {
        QString text;
        QString caption;
        int type = 0;
    };
    struct PopUp {
        PopUpCall call;
        QString caption;
        QString text;
    };

    ~ScriptedOperatorUi() override
    {
        for (const Answer& a : script)
            ADD_FAILURE() << "scripted answer never asked for: " << kindName(a.kind);
        // Error boxes are reports: one that no test looked at is a fault nobody expected.
        for (const Notice& n : notices)
            ADD_FAILURE() << "unexpected error box: " << n.text.toStdString();
    }

    // --- Script ---
    void answerMessageBox(int answer) { push(Kind::MessageBox).code = answer; }
    // The operator types `entries` in turn, pressing OK after each, until one is right;
    // when none is, the prompt is cancelled.
    void answerPassword(QStringList entries) { push(Kind::Password).entries = std::move(entries); }
    void answerHandEntry(std::optional<QString> text) { push(Kind::HandEntry).text = std::move(text); }
    void answerBatch(std::optional<QString> batch) { push(Kind::Batch).text = std::move(batch); }
    void answerQuantity(std::optional<int> count) { push(Kind::Quantity).number = count; }
    void answerCorrection(std::optional<std::vector<CorrectionRow>> rows)
    {
        push(Kind::Correction).rows = std::move(rows);
    }
    void answerConnect(std::optional<ConnectChoice> choice) { push(Kind::Connect).connect = choice; }
    void answerAdmin(std::optional<AdminResult> result) { push(Kind::Admin).admin = result; }
    void answerIpSettings(std::optional<IpSettings> s) { push(Kind::IpSettings).ip = std::move(s); }

    // Runs `action` while the next question is open, before it is answered: events that
    // reach the station meanwhile.
    void whileAsked(std::function<void()> action) { whileOpen = std::move(action); }

    bool scriptDone() const { return script.empty(); }
    // The error boxes shown so far; the test has looked at them.
    std::vector<Notice> takeNotices() { return std::exchange(notices, {}); }

    // --- OperatorUi ---
    int messageBox(const QString& text, const QString& caption, int type) override
    {
        asked.push_back({Kind::MessageBox, text, caption, type});
        auto a = next(Kind::MessageBox, text);
        return a ? a->code : msgbox::IdCancel;
    }
    void modelessMessage(const QString& text, const QString& caption, int type) override
    {
        notices.push_back({text, caption, type});
    }
    void popUp(PopUpCall call, const QString& caption, const QString& text) override
    {
        popUps.push_back({call, caption, text});
    }
    void sound(int type) override { sounds.push_back(type); }
    void waitCursor(bool on) override { waitCursorCalls.push_back(on); }

    bool passwordPrompt(const QString& prompt, const StoredPassword& expected) override
    {
        asked.push_back({Kind::Password, prompt, QStringLiteral("Administratorkennung"), 0});
        auto a = next(Kind::Password, prompt);
        if (!a)
            return false;
        for (const QString& entry : a->entries) {
            if (expected.verify(entry))
                return true;
            sound(msgbox::Stop);  // wrong entry: error sound, the prompt stays
        }
        return false;
    }
    std::optional<QString> handEntry(const HandEntryRequest&) override
    {
        asked.push_back({Kind::HandEntry, {}, {}, 0});
        auto a = next(Kind::HandEntry, {});
        return a ? a->text : std::nullopt;
    }
    std::optional<QString> batchDialog(const BatchRequest&) override
    {
        asked.push_back({Kind::Batch, {}, {}, 0});
        auto a = next(Kind::Batch, {});
        return a ? a->text : std::nullopt;
    }
    std::optional<int> quantityDialog(const QuantityRequest& r) override
    {
        asked.push_back({Kind::Quantity, r.codeText, {}, 0});
        auto a = next(Kind::Quantity, r.codeText);
        return a ? a->number : std::nullopt;
    }
    std::optional<std::vector<CorrectionRow>> correctionList(const CorrectionRequest& request) override
    {
        asked.push_back({Kind::Correction, {}, {}, 0});
        if (onCorrection)
            onCorrection(request);
        auto a = next(Kind::Correction, {});
        return a ? a->rows : std::nullopt;
    }
    std::optional<ConnectChoice> connectDialog() override
    {
        asked.push_back({Kind::Connect, {}, {}, 0});
        auto a = next(Kind::Connect, {});
        return a ? a->connect : std::nullopt;
    }
    std::optional<AdminResult> adminForm(const AdminFormContext& context) override
    {
        asked.push_back({Kind::Admin, {}, {}, 0});
        if (onAdmin)
            onAdmin(context);
        auto a = next(Kind::Admin, {});
        return a ? a->admin : std::nullopt;
    }
    std::optional<IpSettings> ipSettings(const IpSettings&) override
    {
        asked.push_back({Kind::IpSettings, {}, {}, 0});
        auto a = next(Kind::IpSettings, {});
        return a ? a->ip : std::nullopt;
    }

    // Runs inside the correction list while it is open, as the operator's clicks would.
    std::function<void(const CorrectionRequest&)> onCorrection;
    // Runs inside the administrator form while it is open: what the administrator does there.
    std::function<void(const AdminFormContext&)> onAdmin;

    // --- Record ---
    std::vector<Question> asked;
    std::vector<PopUp> popUps;
    std::vector<int> sounds;
    std::vector<bool> waitCursorCalls;

private:
    struct Answer {
        Kind kind = Kind::MessageBox;
        int code = 0;
        std::optional<int> number;
        std::optional<QString> text;
        QStringList entries;
        std::optional<std::vector<CorrectionRow>> rows;
        std::optional<ConnectChoice> connect;
        std::optional<AdminResult> admin;
        std::optional<IpSettings> ip;
    };

    static const char* kindName(Kind k)
    {
        switch (k) {
        case Kind::MessageBox: return "message box";
        case Kind::Password: return "password prompt";
        case Kind::HandEntry: return "hand entry";
        case Kind::Batch: return "batch dialog";
        case Kind::Quantity: return "quantity dialog";
        case Kind::Correction: return "correction list";
        case Kind::Connect: return "connect dialog";
        case Kind::Admin: return "administrator form";
        case Kind::IpSettings: return "IP settings";
        }
        return "?";
    }

    Answer& push(Kind kind)
    {
        Answer a;
        a.kind = kind;
        script.push_back(std::move(a));
        return script.back();
    }

    std::optional<Answer> next(Kind kind, const QString& text)
    {
        // What happens on the line while the question is open.
        if (auto action = std::exchange(whileOpen, {}))
            action();
        if (script.empty()) {
            ADD_FAILURE() << "unexpected " << kindName(kind) << ": " << text.toStdString();
            return std::nullopt;
        }
        Answer a = std::move(script.front());
        script.pop_front();
        if (a.kind != kind) {
            ADD_FAILURE() << "asked " << kindName(kind) << " (" << text.toStdString()
                          << ") where the script expected " << kindName(a.kind);
            return std::nullopt;
        }
        return a;
    }

    std::deque<Answer> script;
    std::vector<Notice> notices;
    std::function<void()> whileOpen;
};
