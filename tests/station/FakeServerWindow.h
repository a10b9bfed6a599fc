#pragma once
// ServerWindow for tests: records what the form asked of it; the test plays the server by
// calling select() and sets whether the link to the server is open.
#include "ServerWindow.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

class FakeServerWindow final : public ServerWindow {
public:
    // What the fixture's factory hands out; outlives the window so tests can look after it
    // was destroyed.
    struct Record {
        int created = 0;
        int destroyed = 0;
        bool visible = false;
        int shows = 0;
        bool connectedToServer = false;
        std::vector<std::pair<ServerLine, QString>> lines;
        ServerSelectFn select;  // the form's WM_SERVER_SELECT
    };

    FakeServerWindow(Record& r, ServerSelectFn onSelect) : record(r)
    {
        record.created++;
        record.visible = false;
        record.select = std::move(onSelect);
    }
    ~FakeServerWindow() override
    {
        record.destroyed++;
        record.visible = false;
    }

    void show() override
    {
        record.visible = true;
        record.shows++;
    }
    void hide() override { record.visible = false; }
    bool isConnectedToServer() const override { return record.connectedToServer; }
    void postLine(ServerLine line, const QString& text) override { record.lines.emplace_back(line, text); }

private:
    Record& record;
};
