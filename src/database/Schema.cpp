#include "Schema.h"

const std::vector<const char*>& Schema::createStatements()
{
    static const std::vector<const char*> statements = {
        "CREATE TABLE IF NOT EXISTS schema_info ("
        " id INTEGER PRIMARY KEY CHECK (id = 1),"
        " version INTEGER NOT NULL)",

        // Article master: what FillArticle adds to a job that names no article data.
        "CREATE TABLE IF NOT EXISTS articles ("
        " article_number TEXT PRIMARY KEY CHECK (length(article_number) BETWEEN 1 AND 31),"
        " article_text TEXT NOT NULL DEFAULT '' CHECK (length(article_text) <= 63),"
        " plate_format1 INTEGER NOT NULL DEFAULT 0,"
        " plate_format2 INTEGER NOT NULL DEFAULT 0,"
        " plates_per_package INTEGER NOT NULL DEFAULT 0,"
        " packages_per_pallet INTEGER NOT NULL DEFAULT 0,"
        " shelf_life INTEGER NOT NULL DEFAULT 0,"
        " shelf_life_unit TEXT NOT NULL DEFAULT 'D' CHECK (shelf_life_unit IN ('D', 'M')))",

        // One row per job with every field the station reads from a job record. An empty
        // article_text takes the article master's text.
        "CREATE TABLE IF NOT EXISTS jobs ("
        " job_number INTEGER PRIMARY KEY CHECK (job_number > 0),"
        " process_order TEXT NOT NULL DEFAULT '' CHECK (length(process_order) <= 15),"
        " article_number TEXT NOT NULL DEFAULT '' CHECK (length(article_number) <= 31),"
        " article_text TEXT NOT NULL DEFAULT '' CHECK (length(article_text) <= 63),"
        " plate_format1 INTEGER NOT NULL DEFAULT 0,"
        " plate_format2 INTEGER NOT NULL DEFAULT 0,"
        " completion_date TEXT,"
        " ticket_text1 TEXT NOT NULL DEFAULT '' CHECK (length(ticket_text1) <= 31),"
        " ticket_text2 TEXT NOT NULL DEFAULT '' CHECK (length(ticket_text2) <= 63),"
        " column_text1 TEXT NOT NULL DEFAULT '' CHECK (length(column_text1) <= 31),"
        " column_text2 TEXT NOT NULL DEFAULT '' CHECK (length(column_text2) <= 31),"
        " column_text3 TEXT NOT NULL DEFAULT '' CHECK (length(column_text3) <= 31),"
        " column_text4 TEXT NOT NULL DEFAULT '' CHECK (length(column_text4) <= 31),"
        " column_text5 TEXT NOT NULL DEFAULT '' CHECK (length(column_text5) <= 31),"
        " oven_mix TEXT NOT NULL DEFAULT '' CHECK (length(oven_mix) <= 3),"
        " production_text TEXT NOT NULL DEFAULT '' CHECK (length(production_text) <= 31),"
        " shelf_life INTEGER NOT NULL DEFAULT 0,"
        " shelf_life_unit TEXT NOT NULL DEFAULT 'D' CHECK (shelf_life_unit IN ('D', 'M')),"
        " plates_per_package INTEGER NOT NULL DEFAULT 0,"
        " packages_per_pallet INTEGER NOT NULL DEFAULT 0)",

        // A batch belongs to the plates of one job made in one quarter hour: the package
        // identity without the producing machine (numbers above 20 are aliases of 1..20).
        "CREATE TABLE IF NOT EXISTS batches ("
        " job_number INTEGER NOT NULL,"
        " code_year INTEGER NOT NULL,"
        " code_month INTEGER NOT NULL,"
        " code_day INTEGER NOT NULL,"
        " quarter_hour INTEGER NOT NULL,"
        " code_digit INTEGER NOT NULL,"
        " batch TEXT NOT NULL CHECK (length(batch) = 10),"
        " code_text TEXT NOT NULL DEFAULT '',"
        " created_at TEXT NOT NULL,"
        " PRIMARY KEY (job_number, code_year, code_month, code_day, quarter_hour, code_digit))",

        // The machine table, one MachineRecord per station.
        "CREATE TABLE IF NOT EXISTS stations ("
        " machine_number INTEGER PRIMARY KEY,"
        " name TEXT NOT NULL DEFAULT '' CHECK (length(name) <= 31),"
        " no_standard_text INTEGER NOT NULL DEFAULT 0,"
        " additional_text1 TEXT NOT NULL DEFAULT '' CHECK (length(additional_text1) <= 63),"
        " additional_text2 TEXT NOT NULL DEFAULT '' CHECK (length(additional_text2) <= 63),"
        " standard_text1 TEXT NOT NULL DEFAULT '' CHECK (length(standard_text1) <= 63),"
        " standard_text2 TEXT NOT NULL DEFAULT '' CHECK (length(standard_text2) <= 63))",

        "CREATE TABLE IF NOT EXISTS users ("
        " login_name TEXT PRIMARY KEY CHECK (length(login_name) >= 1),"
        " connection_code TEXT NOT NULL DEFAULT '' CHECK (length(connection_code) <= 31),"
        " may_configure INTEGER NOT NULL DEFAULT 0 CHECK (may_configure IN (0, 1)))",

        // Pallet numbers on SQLite: one counter row, taken inside the storing transaction, so
        // numbers are consecutive without gaps (SQLite runs one writer at a time anyway).
        // PostgreSQL numbers from a sequence from version 2 on; see upgradeStatements.
        "CREATE TABLE IF NOT EXISTS pallet_sequence ("
        " id INTEGER PRIMARY KEY CHECK (id = 1),"
        " last_number INTEGER NOT NULL CHECK (last_number BETWEEN 0 AND 2147483647))",

        "CREATE TABLE IF NOT EXISTS pallets ("
        " pallet_number INTEGER PRIMARY KEY CHECK (pallet_number > 0),"
        " job_number INTEGER NOT NULL,"
        " machine_number INTEGER NOT NULL,"
        " stack_index INTEGER NOT NULL,"
        " station_mark TEXT NOT NULL,"
        " packages_per_pallet INTEGER NOT NULL,"
        " plates_per_package INTEGER NOT NULL,"
        " format1 INTEGER NOT NULL,"
        " format2 INTEGER NOT NULL,"
        " article_number TEXT NOT NULL,"
        " article_text TEXT NOT NULL,"
        " connection_code TEXT NOT NULL,"
        " ticket_title TEXT NOT NULL,"
        " ticket_footer TEXT NOT NULL,"
        " handed_over INTEGER NOT NULL,"
        " last_sequence_no INTEGER NOT NULL,"
        " entry_count INTEGER NOT NULL,"
        " stored_at TEXT NOT NULL)",

        "CREATE TABLE IF NOT EXISTS pallet_entries ("
        " pallet_number INTEGER NOT NULL REFERENCES pallets (pallet_number) ON DELETE CASCADE,"
        " position INTEGER NOT NULL,"
        " quarter_hour INTEGER NOT NULL,"
        " code_year INTEGER NOT NULL,"
        " code_month INTEGER NOT NULL,"
        " code_day INTEGER NOT NULL,"
        " machine_no INTEGER NOT NULL,"
        " code_digit INTEGER NOT NULL,"
        " code_kind INTEGER NOT NULL,"
        " extra_number INTEGER NOT NULL,"
        " job_number INTEGER NOT NULL,"
        " sequence_no INTEGER NOT NULL,"
        " check_sum_used INTEGER NOT NULL,"
        " batch TEXT NOT NULL,"
        " code_text TEXT NOT NULL,"
        " package_count INTEGER NOT NULL,"
        " done INTEGER NOT NULL,"
        " PRIMARY KEY (pallet_number, position))",

        "INSERT INTO schema_info (id, version) VALUES (1, 1) ON CONFLICT (id) DO NOTHING",
        "INSERT INTO pallet_sequence (id, last_number) VALUES (1, 0) ON CONFLICT (id) DO NOTHING",
    };
    return statements;
}

const std::vector<const char*>& Schema::upgradeStatements(Dialect dialect)
{
    // The hand-over key: what makes handing one list over twice store one pallet. NULL for
    // lists without a key (both databases let a unique index hold any number of NULLs).
    static const std::vector<const char*> sqlite = {
        "ALTER TABLE pallets ADD COLUMN hand_over_key TEXT",
        "CREATE UNIQUE INDEX IF NOT EXISTS pallets_hand_over_key ON pallets (hand_over_key)",
        "UPDATE schema_info SET version = 2 WHERE id = 1",
    };
    static const std::vector<const char*> postgres = {
        // Stations wait on each other's hand-overs here; the UI thread must not wait forever.
        "SET LOCAL lock_timeout = '10s'",
        "ALTER TABLE pallets ADD COLUMN IF NOT EXISTS hand_over_key TEXT",
        "CREATE UNIQUE INDEX IF NOT EXISTS pallets_hand_over_key ON pallets (hand_over_key)",
        // A counter row locked until commit serialised every station's hand-over on the
        // server. A sequence hands out numbers without a lock; numbers stay unique and
        // consecutive, except that a hand-over that fails after taking its number (or a
        // server crash) leaves a gap.
        "CREATE SEQUENCE IF NOT EXISTS pallet_numbers AS integer MINVALUE 1 MAXVALUE 2147483647",
        "SELECT setval('pallet_numbers', GREATEST(last, 1), last > 0) FROM (SELECT GREATEST("
        " COALESCE((SELECT last_number FROM pallet_sequence WHERE id = 1), 0),"
        " COALESCE((SELECT max(pallet_number) FROM pallets), 0)) AS last) AS taken",
        // A station still running the previous program keeps its session and takes its
        // numbers from the counter row: the counter now draws them from the sequence, so
        // both kinds of station never hand out the same number.
        "CREATE OR REPLACE FUNCTION pallet_sequence_from_numbers() RETURNS trigger"
        " LANGUAGE plpgsql AS $$ BEGIN NEW.last_number := nextval('pallet_numbers'); RETURN NEW; END $$",
        "DROP TRIGGER IF EXISTS pallet_sequence_from_numbers ON pallet_sequence",
        "CREATE TRIGGER pallet_sequence_from_numbers BEFORE UPDATE ON pallet_sequence"
        " FOR EACH ROW EXECUTE FUNCTION pallet_sequence_from_numbers()",
        "UPDATE schema_info SET version = 2 WHERE id = 1",
    };
    return dialect == Dialect::Postgres ? postgres : sqlite;
}
