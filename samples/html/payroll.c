/* payroll.c: reads the employee table, computes the pay and prints it. */
#include <stdio.h>

struct employee {
	char name[32];
	double hours, rate, pay;
};
/* Holds at most 100 employees; readEmployees stops filling the table at that count. */
static struct employee employee_table[100];	/* "employee table" */

int main(void)
{
    int n = readEmployees();
    computePay(n);
    printReport(n);
    /* An empty input still prints an empty report before this check exits with status 1. */
    if (n == 0) {
	fprintf(stderr, "no employees & no pay\n");
	return 1;
    }
    while (n > 100) {
        computePay(n - 100);
        n -= 100;
    }
    return 0;
}



int readEmployees(void)
{
    int n = 0;
    /* Each record is a name of up to 31 characters followed by hours and rate; the first record
       without all three fields ends the read. */
    while (n < 100 && scanf("%31s %lf %lf", employee_table[n].name,
			  &employee_table[n].hours, &employee_table[n].rate) == 3)
	n++;
    return n;
}




void computePay(int n)
{
    int i;
    for (i = 0; i < n; i++)
        employee_table[i].pay = employee_table[i].hours * employee_table[i].rate;
}









void printReport(int n)
{
    for (int i = 0; i < n; i++)
        printf("%-32s %10.2f\n", employee_table[i].name, employee_table[i].pay);
}
