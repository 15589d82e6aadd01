/*
 * Turns the text of a play script into a level name, a list of timed steps with their commands and
 * an expected ending, or throws CPlayScriptError at the first thing wrong. LoadPlayScript reads
 * the file and passes its text to ParsePlayScript, which goes line by line and makes a CLineReader
 * for each line that is not blank or a comment. The reader turns words into times, numbers and
 * commands. Order counts: 'level' comes first and 'expect' last, with the steps between them.
 */
#include "tests/support/PlayScript.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace TestSupport
{
namespace
{
// Splits at runs of whitespace; blank text gives no words, which Command checks before it looks at
// the first.
std::vector<std::string> Words(const std::string& _strText)
{
    std::istringstream Stream(_strText);
    std::vector<std::string> Result;
    for (std::string strWord; Stream >> strWord;)
        Result.push_back(strWord);
    return Result;
}

// Drops '\r' too, so files with Windows line ends parse the same although they are read as binary.
// "  at 3 s \r" begins at 2 and ends at 7, which leaves the 6 characters "at 3 s".
std::string Trimmed(const std::string& _strText)
{
    const size_t uBegin = _strText.find_first_not_of(" \t\r");
    if (uBegin == std::string::npos)
        return std::string();
    return _strText.substr(uBegin, _strText.find_last_not_of(" \t\r") - uBegin + 1);
}

// Reads one line; every error names the script, the line and its text.
class CLineReader
{
public:
    CLineReader(const std::string& _strName, uint32_t _uLine, const std::string& _strText)
        : m_strName(_strName), m_uLine(_uLine), m_strText(_strText)
    {
    }

    // Does not return, so the checks below may go on as if their condition held.
    [[noreturn]] void Fail(const std::string& _strWhy) const
    {
        throw CPlayScriptError(m_strName + ":" + std::to_string(m_uLine) + ": " + _strWhy + ": \"" +
                               m_strText + "\"");
    }

    // A finite number of seconds, not below 0, written "N s".
    float Seconds(const std::vector<std::string>& _Words, size_t _uAt) const
    {
        // Number and unit are two words: "3 s" passes, "3s" does not.
        if (_uAt + 1 >= _Words.size() || _Words[_uAt + 1] != "s")
            Fail("a time is written as a number and 's'");
        const std::string& strNumber = _Words[_uAt];
        float fValue = 0.0f;
        const auto Result =
            std::from_chars(strNumber.data(), strNumber.data() + strNumber.size(), fValue);
        // The whole word must be used up, so "2.5x" fails. from_chars also reads "inf" and "nan";
        // they are refused here because the test for negative values would let both through.
        if (Result.ec != std::errc() || Result.ptr != strNumber.data() + strNumber.size() ||
            !std::isfinite(fValue))
            Fail("'" + strNumber + "' is not a number of seconds");
        if (fValue < 0.0f)
            Fail("'" + strNumber + "' seconds is out of range");
        return fValue;
    }

    // The number at _uAt, from 0 to _uLimit. A minus sign, a fraction or an overflow fails; the
    // limit of 255 is what lets Command narrow rows and columns to uint8_t without loss.
    uint32_t Whole(const std::vector<std::string>& _Words, size_t _uAt, uint32_t _uLimit) const
    {
        if (_uAt >= _Words.size())
            Fail("a number is missing");
        const std::string& strNumber = _Words[_uAt];
        uint32_t uValue = 0;
        const auto Result =
            std::from_chars(strNumber.data(), strNumber.data() + strNumber.size(), uValue);
        if (Result.ec != std::errc() || Result.ptr != strNumber.data() + strNumber.size() ||
            uValue > _uLimit)
            Fail("'" + strNumber + "' is not a whole number up to " + std::to_string(_uLimit));
        return uValue;
    }

    // The words must be these, and nothing after them.
    void Expect(const std::vector<std::string>& _Words, size_t _uAt,
                const std::vector<std::string>& _Expected) const
    {
        for (size_t i = 0; i < _Expected.size(); ++i)
        {
            if (_uAt + i >= _Words.size() || _Words[_uAt + i] != _Expected[i])
                Fail("'" + _Expected[i] + "' expected");
        }
    }
    // _uAt is the number of words the line may have. Expect does not look beyond its own words, so
    // each command ends with this check.
    void End(const std::vector<std::string>& _Words, size_t _uAt) const
    {
        if (_uAt < _Words.size())
            Fail("'" + _Words[_uAt] + "' is one word too many");
    }

    // Reads one command by the position of its words. "click deck slot 3" has its slot at word 3
    // and must end at 4.
    SPlayCommand Command(const std::string& _strText) const
    {
        const std::vector<std::string> W = Words(_strText);
        if (W.empty())
            Fail("an empty command");
        SPlayCommand Command;
        if (W[0] == "click" && W.size() >= 2 && W[1] == "deck")
        {
            Command.m_Kind = SPlayCommand::Kind::ClickDeckSlot;
            Expect(W, 2, {"slot"});
            Command.m_uSlot = Whole(W, 3, 255);
            End(W, 4);
        }
        else if (W[0] == "click" && W.size() >= 2 && W[1] == "tool")
        {
            Command.m_Kind = SPlayCommand::Kind::ClickTool;
            if (W.size() < 3)
                Fail("the tool's name is missing");
            // Any word is taken as a name here; it is not compared with a list of tools.
            Command.m_strTool = W[2];
            End(W, 3);
        }
        else if (W[0] == "click" && W.size() >= 2 && W[1] == "tile")
        {
            Command.m_Kind = SPlayCommand::Kind::ClickTile;
            Command.m_uRow = static_cast<uint8_t>(Whole(W, 2, 255));
            Command.m_uColumn = static_cast<uint8_t>(Whole(W, 3, 255));
            End(W, 4);
        }
        else if (W[0] == "zap" && W.size() >= 2 && W[1] == "the")
        {
            // This form is tested before the general "zap" branch, which would otherwise demand
            // "tile" where "the" stands. The seconds are words 7 and 8.
            Command.m_Kind = SPlayCommand::Kind::ZapNearestTheHerd;
            Expect(W, 1, {"the", "alien", "nearest", "the", "herd", "for"});
            Command.m_fSeconds = Seconds(W, 7);
            if (!(Command.m_fSeconds > 0.0f))
                Fail("a zap lasts more than 0 s");
            End(W, 9);
        }
        else if (W[0] == "zap")
        {
            // "zap alien near tile R C ..." or "zap tile R C ...".
            const bool bAlien = W.size() >= 2 && W[1] == "alien";
            Command.m_Kind = bAlien ? SPlayCommand::Kind::ZapAlien : SPlayCommand::Kind::ZapTile;
            // Where "tile" stands; the rest is counted from it. In "zap alien near tile 4 7 for
            // 1.5 s" it is 3, so the row is word 4, the column word 5, the time word 7, and the
            // line ends at 9. Without "alien near" all of these come two words earlier.
            size_t uAt = 1;
            if (bAlien)
            {
                Expect(W, 1, {"alien", "near"});
                uAt = 3;
            }
            Expect(W, uAt, {"tile"});
            Command.m_uRow = static_cast<uint8_t>(Whole(W, uAt + 1, 255));
            Command.m_uColumn = static_cast<uint8_t>(Whole(W, uAt + 2, 255));
            Expect(W, uAt + 3, {"for"});
            Command.m_fSeconds = Seconds(W, uAt + 4);
            if (!(Command.m_fSeconds > 0.0f))
                Fail("a zap lasts more than 0 s");
            End(W, uAt + 6);
        }
        else if (W[0] == "build")
        {
            Command.m_Kind = SPlayCommand::Kind::BuildByTheRoads;
            Expect(W, 1, {"slot"});
            Command.m_uSlot = Whole(W, 2, 255);
            Expect(W, 3, {"by", "the", "roads"});
            End(W, 6);
        }
        else if (W[0] == "pick")
        {
            Command.m_Kind = SPlayCommand::Kind::PickCogs;
            Expect(W, 1, {"cogs"});
            End(W, 2);
        }
        else
            Fail("unknown command '" + Trimmed(_strText) + "'");
        return Command;
    }

    // The commands after the colon, separated by ';'.
    std::vector<SPlayCommand> Commands(const std::string& _strText) const
    {
        std::vector<SPlayCommand> Result;
        std::istringstream Stream(_strText);
        for (std::string strCommand; std::getline(Stream, strCommand, ';');)
            Result.push_back(Command(strCommand));
        // getline yields no last piece after a closing ';', so that case is caught here. An empty
        // piece in the middle, as in "a;;b", already fails in Command.
        if (Result.empty() || (!_strText.empty() && _strText.back() == ';'))
            Fail("an empty command");
        return Result;
    }

private:
    // Name and text are held by reference, so a reader must not outlive them; ParsePlayScript
    // makes a new one for each line.
    const std::string& m_strName;
    uint32_t m_uLine;
    const std::string& m_strText;
};
} // namespace

SPlayScript ParsePlayScript(const std::string& _strText, const std::string& _strName)
{
    SPlayScript Script;
    Script.m_strName = _strName;
    bool bExpected = false;
    float fLastAt = 0.0f;
    std::istringstream Stream(_strText);
    uint32_t uLine = 0;
    for (std::string strRaw; std::getline(Stream, strRaw);)
    {
        // Counted before blank lines are skipped, so errors show the number an editor shows.
        ++uLine;
        // Without a '#', find gives npos and substr keeps the whole line.
        const std::string strLine = Trimmed(strRaw.substr(0, strRaw.find('#')));
        if (strLine.empty())
            continue;
        const CLineReader Reader(_strName, uLine, strLine);
        if (bExpected)
            Reader.Fail("nothing may follow the expected ending");
        // Only the words before the colon are split here; the part after it goes to Commands.
        const size_t uColon = strLine.find(':');
        const std::vector<std::string> W = Words(strLine.substr(0, uColon));
        if (W[0] == "level")
        {
            if (!Script.m_strLevel.empty())
                Reader.Fail("the level is named twice");
            if (W.size() != 2 || uColon != std::string::npos)
                Reader.Fail("'level' takes one name");
            Script.m_strLevel = W[1];
            continue;
        }
        // Stands after the 'level' branch, so any other line needs the level named already.
        if (Script.m_strLevel.empty())
            Reader.Fail("the script starts with 'level NAME'");
        if (W[0] == "hand")
        {
            if (uColon != std::string::npos)
                Reader.Fail("'hand' takes a time");
            // A later 'hand' line replaces the time of an earlier one.
            Script.m_fHandSeconds = Reader.Seconds(W, 1);
            Reader.End(W, 3);
            continue;
        }
        if (W[0] == "expect")
        {
            if (W.size() != 2 || uColon != std::string::npos || (W[1] != "win" && W[1] != "loss"))
                Reader.Fail("'expect' takes 'win' or 'loss'");
            Script.m_bExpectWin = W[1] == "win";
            bExpected = true;
            continue;
        }
        // Must come before the commands are cut out: npos + 1 wraps to 0, and the whole line would
        // be read as commands.
        if ((W[0] == "at" || W[0] == "every") && uColon == std::string::npos)
            Reader.Fail("the commands follow a ':'");
        SPlayStep Step;
        Step.m_uLine = uLine;
        Step.m_strText = strLine;
        if (W[0] == "at")
        {
            Step.m_fAt = Reader.Seconds(W, 1);
            Reader.End(W, 3);
            // Equal times are allowed. Only 'at' lines are held to this order; 'every' lines
            // neither check nor move fLastAt.
            if (Step.m_fAt < fLastAt)
                Reader.Fail("the time goes back (the last step was at " + std::to_string(fLastAt) +
                            " s)");
            fLastAt = Step.m_fAt;
        }
        else if (W[0] == "every")
        {
            // "every 2 s from 10 s: pick cogs" gives m_fEvery 2 from word 1 and m_fAt 10 from word
            // 4.
            Step.m_fEvery = Reader.Seconds(W, 1);
            if (!(Step.m_fEvery > 0.0f))
                Reader.Fail("a repeat comes more than 0 s apart");
            Reader.Expect(W, 3, {"from"});
            Step.m_fAt = Reader.Seconds(W, 4);
            Reader.End(W, 6);
        }
        else
            Reader.Fail("a line starts with 'level', 'at', 'every' or 'expect'");
        Step.m_Commands = Reader.Commands(strLine.substr(uColon + 1));
        Script.m_Steps.push_back(std::move(Step));
    }
    // Reached without a level when the text holds only blanks and comments.
    if (Script.m_strLevel.empty())
        throw CPlayScriptError(_strName + ": no 'level NAME' line");
    if (!bExpected)
        throw CPlayScriptError(_strName + ": no 'expect win' or 'expect loss' line at the end");
    return Script;
}

SPlayScript LoadPlayScript(const std::string& _strPath)
{
    std::ifstream File(_strPath, std::ios::binary);
    if (!File)
        throw CPlayScriptError(_strPath + ": cannot be read");
    std::ostringstream Text;
    Text << File.rdbuf();
    // The path serves as the script's name, so errors point to the file. An empty file gives empty
    // text, which fails for want of a level.
    return ParsePlayScript(Text.str(), _strPath);
}
} // namespace TestSupport
