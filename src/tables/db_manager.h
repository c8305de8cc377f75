// Every data table of the process, in creation and load order, and which one is current. Game
// tables (status 0) belong to the running game: saved with each game, removed by a reset. Status
// tables (status 1) belong to the player's lasting status data.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/stream.h"
#include "tables/db_table.h"

namespace mira {

class TDBManager {
 public:
  static constexpr int32_t kFormatVersion = 100;

  int32_t Count() const { return int32_t(tables_.size()); }
  TDBTable* Table(int32_t i) const { return tables_[size_t(i)].get(); }
  int32_t CurrentIndex() const { return current_; }
  TDBTable* CurrentTable() const { return current_ < 0 ? nullptr : Table(current_); }

  // -1 for an empty name or one a table already has (ignoring ASCII letter case); else the new
  // table's index, and it becomes current.
  int32_t CreateTable(std::string_view name, uint8_t status);
  int32_t IndexOfTable(std::string_view name) const;
  TDBTable* FindTable(std::string_view name) const;
  bool SetActive(std::string_view name);
  // Removes the named table; the current table stays current unless it was the one removed.
  bool DeleteTable(std::string_view name);

  // The first record of the named table that meets the criteria, with the named field.
  struct Located {
    TDBTable* table = nullptr;
    int32_t rec = -1, field = -1;
  };
  bool LocateRecord(std::string_view table, const TDBCriteria& c, std::string_view field, Located& out) const;

  // Replaces the target's fields and records by the current table's fields and the records at
  // `matches`. False without a current table, without the target, or when the target is current.
  bool CopyRecordsTo(std::string_view target, const std::vector<int32_t>& matches);
  // Appends copies of the source's records at `matches` to the current table; false without a
  // current table, without the source, or when the fields are not identical.
  bool InsertRecordsFrom(std::string_view source, const std::vector<int32_t>& matches);

  // The game form (status 0, ending with the current table's name) or the status form (1).
  void SaveTables(TStream& s, uint8_t status) const;
  // Damaged data raises EDataError; the tables of that status are then gone, the others stay.
  void LoadTables(TStream& s, uint8_t status);

  // The reset of a game: game tables go, status tables stay, none is current.
  void ResetTables();
  void Clear();

 private:
  std::vector<std::unique_ptr<TDBTable>> tables_;
  int32_t current_ = -1;
};

}  // namespace mira
