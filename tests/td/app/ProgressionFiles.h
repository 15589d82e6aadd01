// Bodies of the progression and level-info files the story-line tests
// write: every ahs body sits in the root block.
#pragma once

#include <string>
#include <vector>

namespace ProgressionFiles
{
inline std::string Rooted(const std::string& _strBody)
{
    return "ROOT\r\n{\r\n" + _strBody + "}\r\n";
}

// "Steps" with one child per file, in order.
inline std::string StepsBody(const std::vector<std::string>& _Files)
{
    std::string strSteps = "Steps\r\n{\r\n";
    for (size_t i = 0; i < _Files.size(); ++i)
        strSteps += "Step" + std::to_string(i) + " " + _Files[i] + "\r\n";
    return Rooted(strSteps + "}\r\n");
}

// The level info of "Data/Levels/<name>.ahslevel".
inline std::string LevelInfoBody(const std::string& _strName, unsigned _uCows)
{
    return Rooted("StepFileName Data/Levels/" + _strName + ".ahslevel\r\nCowCount " + std::to_string(_uCows) +
                  "\r\n");
}

// Writes a level info per name ("Data/Levels/<name>.ahslevelinfo") and the
// progression listing them, through the caller's writer.
template <class Write>
void WriteLevels(Write&& _Write, const std::string& _strProgression, const std::vector<std::string>& _Names,
                 unsigned _uCows)
{
    std::vector<std::string> Files;
    for (const std::string& strName : _Names)
    {
        Files.push_back("Data/Levels/" + strName + ".ahslevelinfo");
        _Write(Files.back(), LevelInfoBody(strName, _uCows));
    }
    _Write(_strProgression, StepsBody(Files));
}
} // namespace ProgressionFiles
