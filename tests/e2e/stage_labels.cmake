# Read by ctest after the discovered e2e cases: the single cases that a stage of scripts/test plays alone get its label.
# A case renamed here or in its source loses the label, and the stage, which then selects nothing, fails.
cmake_policy(PUSH)
cmake_policy(VERSION 3.25)
# The win under a reparenting window manager and on Xwayland.
if("Play.WinningWorld01PrintsTheTimeItTookOnce" IN_LIST e2e_play_test_TESTS)
  set_tests_properties("Play.WinningWorld01PrintsTheTimeItTookOnce" PROPERTIES LABELS "e2e;window_manager")
endif()
cmake_policy(POP)
