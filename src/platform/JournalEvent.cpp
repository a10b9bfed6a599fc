/*
 * Names the structured fields and lets an event hand them to the message handler. An event
 * collects field/value pairs. When one of its level methods passes the category check, emitAs()
 * publishes a pointer to those fields in a thread-local for exactly the duration of the Qt log
 * call. pending() reads that pointer from the handler on the same thread.
 */
#include "JournalEvent.h"

#include <QDebug>
#include <QMessageLogger>

namespace {

const JournalFields& noFields()
{
    // A static empty list, so pending() can always return a reference.
    static const JournalFields none;
    return none;
}

// Set while an event's message passes through Qt's logging on this thread.
thread_local const JournalFields* current = nullptr;

class PendingFields {
public:
    // Saves the outer pointer and restores it in the destructor. If a message is logged while
    // another event is being emitted on this thread, the outer event's fields come back
    // afterwards.
    explicit PendingFields(const JournalFields& fields) : previous(current) { current = &fields; }
    ~PendingFields() { current = previous; }
    PendingFields(const PendingFields&) = delete;
    PendingFields& operator=(const PendingFields&) = delete;

private:
    const JournalFields* previous;
};

} // namespace

const char* journalFieldName(JournalField field)
{
    switch (field) {
    case JournalField::PackageCode: return "PACKAGE_CODE";
    case JournalField::Job: return "JOB";
    case JournalField::Pallet: return "PALLET";
    case JournalField::Batch: return "BATCH";
    case JournalField::Device: return "DEVICE";
    case JournalField::Reason: return "REASON";
    case JournalField::Count: return "COUNT";
    case JournalField::Setting: return "SETTING";
    case JournalField::Station: return "STATION";
    case JournalField::Printer: return "PRINTER";
    case JournalField::File: return "FILE";
    }
    // Reached only for a value outside the enum.
    return "FIELD";
}

JournalEvent::JournalEvent(const QLoggingCategory& c) : category(c) {}

JournalEvent& JournalEvent::field(JournalField f, const QString& value)
{
    fields.emplace_back(f, value);
    return *this;
}

const JournalFields& JournalEvent::pending()
{
    return current ? *current : noFields();
}

void JournalEvent::debug(const QString& text, JournalWhere where) const
{
    // A disabled level returns before anything is formatted or scoped.
    if (category.isDebugEnabled())
        emitAs(QtDebugMsg, text, where);
}

void JournalEvent::info(const QString& text, JournalWhere where) const
{
    if (category.isInfoEnabled())
        emitAs(QtInfoMsg, text, where);
}

void JournalEvent::warning(const QString& text, JournalWhere where) const
{
    if (category.isWarningEnabled())
        emitAs(QtWarningMsg, text, where);
}

void JournalEvent::critical(const QString& text, JournalWhere where) const
{
    if (category.isCriticalEnabled())
        emitAs(QtCriticalMsg, text, where);
}

void JournalEvent::emitAs(QtMsgType type, const QString& text, const JournalWhere& where) const
{
    const PendingFields scope(fields);
    const QMessageLogger logger(where.file, where.line, where.function,
                                category.categoryName());
    // The QDebug hands the text to the message handler when it goes out of scope, which is
    // still inside the fields' scope.
    switch (type) {
    case QtDebugMsg: logger.debug(category).noquote() << text; break;
    case QtInfoMsg: logger.info(category).noquote() << text; break;
    case QtWarningMsg: logger.warning(category).noquote() << text; break;
    case QtCriticalMsg:
    // Fatal is logged as critical, so an event never ends the program the way qFatal would.
    case QtFatalMsg: logger.critical(category).noquote() << text; break;
    }
}
