# HTTP download and the package download dialog, against servers on 127.0.0.1.
am_add_test(tst_download SOURCES tst_download.cpp TIMEOUT 180)
am_add_test(tst_pkgdownloaddlg GUI SOURCES tst_pkgdownloaddlg.cpp TIMEOUT 120)
# It reads the built zh_CN catalogue.
add_dependencies(tst_pkgdownloaddlg translations)

# Throughput and memory of a large download against curl; prints its figures, not a test.
add_executable(bench_download bench_download.cpp)
target_link_libraries(bench_download PRIVATE am-test-support)
am_test_headers(bench_download)
