# The fuzzers, one each: its name, its harness and the definitions that
# select what the harness does. bk_each_fuzzer(FUNCTION) calls
# FUNCTION(name source definitions...) for every one: the fuzz build makes
# the fuzzers, the test build their replays of the kept findings.
macro(bk_each_fuzzer function)
  cmake_language(CALL ${function} fuzz_user_file fuzz_user_file.cc)
  cmake_language(CALL ${function} fuzz_styles fuzz_table_files.cc BK_FUZZ_STYLES)
  cmake_language(CALL ${function} fuzz_spec_library fuzz_table_files.cc)
  cmake_language(CALL ${function} fuzz_help fuzz_texts.cc BK_FUZZ_TEXT=0)
  cmake_language(CALL ${function} fuzz_options fuzz_texts.cc BK_FUZZ_TEXT=1)
  cmake_language(CALL ${function} fuzz_decimal fuzz_texts.cc BK_FUZZ_TEXT=2)
  cmake_language(CALL ${function} fuzz_saves fuzz_saves.cc)
endmacro()

# The harness of `name` with the test support, as one program with `main`
# (the fuzzing engine's, or the replay's).
function(bk_fuzz_program target source main)
  set(dir ${PROJECT_SOURCE_DIR}/tests)
  add_executable(${target} ${dir}/fuzz/${source} ${main} ${dir}/support/data_file_bytes.cc
                           ${dir}/support/faulty_platform.cc ${dir}/support/temp_dir.cc ${dir}/support/user_file_bytes.cc)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src ${dir})
  target_compile_definitions(${target} PRIVATE ${ARGN})
  target_link_libraries(${target} PRIVATE bk_app)
endfunction()
