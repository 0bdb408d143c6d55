# The end-to-end key test runs the built program in a virtual display.
if(TARGET core_keys_e2e_test)
  add_dependencies(core_keys_e2e_test tarvu)
  set_tests_properties(core_keys_e2e_test PROPERTIES LABELS "e2e" TIMEOUT 180)
endif()

# The end-to-end test of the core runs the built program with the real daemon.
if(TARGET core_e2e_test)
  add_dependencies(core_e2e_test tarvu)
  set_tests_properties(core_e2e_test PROPERTIES LABELS "e2e" TIMEOUT 180)
endif()

# The random-input run drives the program built with the sanitizers for 15 s.
if(TARGET core_random_input_e2e_test)
  add_dependencies(core_random_input_e2e_test tarvu)
  set_tests_properties(core_random_input_e2e_test PROPERTIES LABELS "e2e" TIMEOUT 240)
endif()

# The walk through every screen runs the built program in a virtual display.
if(TARGET core_screens_e2e_test)
  add_dependencies(core_screens_e2e_test tarvu)
  set_tests_properties(core_screens_e2e_test PROPERTIES LABELS "e2e" TIMEOUT 180)
endif()
