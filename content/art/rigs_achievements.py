# The achievements' badges; and, beside the GUI's own pictures since the
# style names them, the veil with its padlock laid over a badge still locked
# and the plate behind each line of the achievements screen.
PICTURES = {
    "Achievements/" + name.capitalize(): ("achievements", name, None)
    for name in ("homestead", "crossroads", "stonefield", "orchard", "longnight", "story",
                 "herd", "hunter", "builder", "tools", "overheat")
}
PICTURES["GUI/AchievementLock"] = ("achievements", "locked", None)
PICTURES["GUI/AchievementRow"] = ("achievements", "row", None)
