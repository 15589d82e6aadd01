// Play-through scripts: what a player does in one level, written as data
// beside the tests. One statement a line ('#' starts a comment):
//
//   level Homestead
//   at 1 s: click deck slot 0; click tile 3 4
//   every 2 s from 5 s: pick cogs
//   at 20 s: click tool Zapper; zap alien near tile 2 7 for 4 s
//   expect win
//
// The level comes first and the expected ending last; "at" times are level
// times and never go back. Commands: "click deck slot N", "click tool NAME",
// "click tile ROW COLUMN", "zap alien near tile ROW COLUMN for S s" (the
// beam follows the alien nearest that tile), "zap tile ROW COLUMN for S s"
// (held on the tile, on a tower to thaw or overclock it) and "pick cogs".
// Two more play as a player who has learned the first fields would, not by
// the tile: "build slot N by the roads" (when the cogs pay for it, on the
// free tile whose range takes in the most road not yet guarded, nearest the
// herd first) and "zap the alien nearest the herd for S s".
// A line the reader cannot take is an error naming the script, the line
// number and the line.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace TestSupport
{
class CPlayScriptError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct SPlayCommand
{
    enum class Kind
    {
        ClickDeckSlot,
        ClickTool,
        ClickTile,
        ZapAlien,
        ZapTile,
        PickCogs,
        BuildByTheRoads,
        ZapNearestTheHerd,
    };
    Kind m_Kind = Kind::PickCogs;
    uint32_t m_uSlot = 0;
    std::string m_strTool;
    uint8_t m_uRow = 0;
    uint8_t m_uColumn = 0;
    float m_fSeconds = 0.0f;
};

struct SPlayStep
{
    float m_fAt = 0.0f;
    // Zero: once.
    float m_fEvery = 0.0f;
    std::vector<SPlayCommand> m_Commands;
    // Where the step was written, for the messages.
    uint32_t m_uLine = 0;
    std::string m_strText;
};

struct SPlayScript
{
    std::string m_strName;
    std::string m_strLevel;
    bool m_bExpectWin = false;
    // How long the hand takes to reach what it clicks ("hand N s" after the
    // level line): 0 clicks at once.
    float m_fHandSeconds = 0.0f;
    // In the order written; the once-only ones in time order.
    std::vector<SPlayStep> m_Steps;
};

// _strName names the script in the errors.
SPlayScript ParsePlayScript(const std::string& _strText, const std::string& _strName);
SPlayScript LoadPlayScript(const std::string& _strPath);
} // namespace TestSupport
