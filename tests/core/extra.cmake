# The end-to-end tests run the built program (in a virtual display, against
# the real daemon): each needs it built, and the random-input run takes the
# longest (15 s of input after start-up).
foreach(e2e core_e2e_test core_keys_e2e_test core_layers_e2e_test core_random_input_e2e_test
    core_screens_e2e_test core_endless_reply_e2e_test)
  if(TARGET ${e2e})
    add_dependencies(${e2e} tarvu)
    set_tests_properties(${e2e} PROPERTIES LABELS "e2e" TIMEOUT 240)
  endif()
endforeach()
