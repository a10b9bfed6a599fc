#pragma once
// An operator who is never asked anything: every question is answered with No or Cancel.
// For benchmarks and runs whose path must not ask.
#include "OperatorUi.h"

class SilentOperator final : public OperatorUi {
public:
    int messageBox(const QString&, const QString&, int) override { return msgbox::IdNo; }
    void modelessMessage(const QString&, const QString&, int) override {}
    void popUp(PopUpCall, const QString&, const QString&) override {}
    void sound(int) override {}
    void waitCursor(bool) override {}
    bool passwordPrompt(const QString&, const StoredPassword&) override { return false; }
    std::optional<QString> handEntry(const HandEntryRequest&) override { return std::nullopt; }
    std::optional<QString> batchDialog(const BatchRequest&) override { return std::nullopt; }
    std::optional<int> quantityDialog(const QuantityRequest&) override { return std::nullopt; }
    std::optional<std::vector<CorrectionRow>> correctionList(const CorrectionRequest&) override
    {
        return std::nullopt;
    }
    std::optional<ConnectChoice> connectDialog() override { return std::nullopt; }
    std::optional<AdminResult> adminForm(const AdminFormContext&) override { return std::nullopt; }
    std::optional<IpSettings> ipSettings(const IpSettings&) override { return std::nullopt; }
};
